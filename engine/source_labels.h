// The labels of an exported source. Every address inside the listed pieces that a jump, call or
// restart reaches gets a label, and so, when asked, does every address that a load or a word
// of data names. The label stands at the start of the item that holds the address; an address
// inside an item is named from there: "L8000+2".
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/item.h"
#include "engine/memory_image.h"

enum class LabelChoice : uint8_t {
  Code,         // targets of JP, JR, DJNZ, CALL and RST
  CodeAndData,  // also the addresses in LD rr,nn, LD (nn),.. and LD ..,(nn), and DEFW words
};

// The names the user gave or imported, by address. An address may have several; references
// use the first.
using SymbolTable = std::map<uint16_t, std::vector<std::string>>;

// Whether both assemblers take name as a label: a letter or "_" first, then letters, digits
// and "_", and no register, condition, mnemonic or directive of either, in any case.
bool ValidLabelName(std::string_view name);
// Why a name is no label both assemblers take, in a sentence: "LD is a word of the assemblers.";
// "" for a name they take.
std::string LabelNameFault(std::string_view name);

// Whether the name begins with a condition (C, NC, Z, NZ, P, M, PO, PE) or with HL, IX or IY,
// then "_", in any case: "M_loop", "hl_top". z80asm ends those words at the "_", so where such a
// name opens an operand it reads the word: "JP M_loop" as JP M followed by junk, and
// "LD SP,HL_top" as LD SP,HL without a word of complaint.
bool BeginsWithOperandWord(std::string_view name);

// The address the item names that a label may stand for under choice, if it names one.
std::optional<uint16_t> NamedAddress(const Item& item, LabelChoice choice);

// "L" and the address in four hexadecimal digits: never a register, condition, mnemonic or
// number in any assembler.
std::string LabelName(uint16_t address);

class SourceLabels {
 public:
  // Labels the items of each piece from its start up to, not including, its end (the range
  // driver's range), the pieces in address order and apart. Whatever an item of one piece
  // names in another has its label there too. An item that runs past the end of its piece
  // names nothing, as the export writes it as bytes. names, when not null, are the user's: an
  // address that has one goes by its first, wherever it lies.
  SourceLabels(const MemoryImage& image, std::span<const ListedSpan> pieces, LabelChoice choice,
               const SymbolTable* names = nullptr);

  // The labels the source defines for the address: the user's names of it, or else its own
  // "L" name when it starts a labelled item.
  std::vector<std::string> Defined(uint16_t address) const;
  // Whether a statement of the source starts at the address: an item of a piece does.
  bool StartsItem(uint16_t address) const {
    return InRange(address) && itemStart_[address - first_] == address;
  }
  // The address of the item that holds an address of a piece.
  uint16_t ItemStartOf(uint16_t address) const { return itemStart_[address - first_]; }
  // Whether a piece holds the address.
  bool InRange(uint16_t address) const { return PieceHolding(address) != nullptr; }
  // The start of the piece that holds the address, if one does.
  std::optional<uint16_t> PieceOf(uint16_t address) const;
  // Whether the item ends inside the piece it starts in: only then does it name anything.
  bool Whole(const Item& item) const;
  // The label, with "+n" inside an item, for an address that something in the pieces names;
  // empty for any other, the addresses outside every piece among them unless the user named
  // them.
  std::string Reference(uint16_t address) const;

 private:
  struct Piece {
    uint32_t start;
    uint32_t stop;  // the first address behind it, up to 65536; start for an empty piece
  };

  const Piece* PieceHolding(uint32_t address) const;
  const std::string* UserName(uint16_t address) const;
  // "L8000", or "L8000_" when the user gave that name to another address.
  std::string OwnName(uint16_t address) const;

  std::vector<Piece> pieces_;
  uint32_t first_;                   // the start of the first piece
  std::vector<uint16_t> itemStart_;  // by address from first_: where the item holding it starts
  std::vector<bool> labelled_;       // by address from first_
  const SymbolTable* names_;
  std::unordered_set<std::string_view> userNames_;  // views of the names in names_
};
