/*
 * Checks names against the words the assemblers reserve, picks the address an item names, and
 * builds per-address tables of item starts and label flags over the listed pieces. The constructor
 * walks every piece before it marks any label, so an item in one piece can label a target in a
 * later one. Defined and Reference then answer from those tables, with the user's names taking
 * precedence over the "L" names. The SymbolTable handed in stays in use afterwards through names_
 * and the views in userNames_.
 */
#include "engine/source_labels.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "engine/hex_text.h"
#include "engine/range_driver.h"

namespace {

// The words either assembler reads as something else than a name, in upper case: registers
// (with the halves of IX and IY), conditions, mnemonics, directives and operators.
constexpr std::string_view ReservedWords[] = {
    "A", "B", "C", "D", "E", "H", "L", "I", "R", "F", "AF", "BC", "DE", "HL", "SP", "IX", "IY",
    "IXH", "IXL", "IYH", "IYL",
    "NZ", "Z", "NC", "PO", "PE", "P", "M",
    "ADC", "ADD", "AND", "BIT", "CALL", "CCF", "CP", "CPD", "CPDR", "CPI", "CPIR", "CPL", "DAA",
    "DEC", "DI", "DJNZ", "EI", "EX", "EXX", "HALT", "IM", "IN", "INC", "IND", "INDR", "INI",
    "INIR", "JP", "JR", "LD", "LDD", "LDDR", "LDI", "LDIR", "NEG", "NOP", "OR", "OTDR", "OTIR",
    "OUT", "OUTD", "OUTI", "POP", "PUSH", "RES", "RET", "RETI", "RETN", "RL", "RLA", "RLC",
    "RLCA", "RLD", "RR", "RRA", "RRC", "RRCA", "RRD", "RST", "SBC", "SCF", "SET", "SLA", "SLL",
    "SLI", "SRA", "SRL", "SUB", "XOR",
    "ORG", "EQU", "DEFL", "DEFB", "DB", "DEFM", "DM", "DEFW", "DW", "DEFS", "DS", "END", "IF",
    "ELSE", "ENDIF", "IFDEF", "IFNDEF", "MACRO", "ENDM", "REPT", "IRP", "IRPC", "EXITM", "LOCAL",
    "PROC", "ENDP", "PUBLIC", "INCLUDE", "INCBIN", "SEEK",
    "NOT", "MOD", "SHL", "SHR", "HIGH", "LOW", "EQ", "NE", "LT", "LE", "GT", "GE", "NUL",
    "DEFINED",
};

// The words z80asm takes for a condition or a register pair where a name opens an operand (JP,
// CALL and JR before their comma, LD SP,..), when a "_" follows them; found by assembling every
// register, condition, mnemonic and directive followed by "_" with it.
constexpr std::string_view OperandWords[] = {"C", "NC", "Z", "NZ", "P", "M", "PO", "PE",
                                             "HL", "IX", "IY"};

// Each character goes through unsigned char before toupper, which keeps bytes above 127 from being
// passed as negative values.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) {
    character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  }
  return upper;
}

bool IsNameStart(char character) {
  return std::isalpha(static_cast<unsigned char>(character)) != 0 || character == '_';
}

bool IsNameCharacter(char character) {
  return IsNameStart(character) || std::isdigit(static_cast<unsigned char>(character)) != 0;
}

bool IsReservedWord(std::string_view name) {
  const std::string upper = UpperCase(name);
  return std::find(std::begin(ReservedWords), std::end(ReservedWords), upper) != std::end(ReservedWords);
}

// Word data always names its operand; an operation names one only through a 16-bit immediate or an
// address operand. Only CodeAndData consults this.
bool NamesDataAddress(const Item& item) {
  if (item.kind == ItemKind::WordData) return true;
  const Operation* operation = item.operation();
  if (operation == nullptr) return false;
  return std::any_of(operation->operands.begin(), operation->operands.end(), [](OperandInfo operand) {
    return operand.kind == OperandKind::Immediate16 || operand.kind == OperandKind::Address;
  });
}

}  // namespace

bool ValidLabelName(std::string_view name) { return LabelNameFault(name).empty(); }

// The checks run in order, so each name gets one fault: "1x" fails at the first character, "a-b"
// on its characters, and "ld" passes both and gets "LD is a word of the assemblers.".
std::string LabelNameFault(std::string_view name) {
  if (name.empty() || !IsNameStart(name.front())) return "A name begins with a letter or \"_\".";
  if (!std::all_of(name.begin(), name.end(), IsNameCharacter)) {
    return "A name holds only the letters A to Z, digits and \"_\".";
  }
  if (IsReservedWord(name)) return UpperCase(name) + " is a word of the assemblers.";
  return "";
}

// Only the text before the first "_" is compared: "nz_x_y" gives "NZ", a match, and "loop_c" gives
// "LOOP", no match. A name with no "_" is false here even when it is "C", which the reserved words
// already reject.
bool BeginsWithOperandWord(std::string_view name) {
  const std::size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return false;
  const std::string word = UpperCase(name.substr(0, underscore));
  return std::find(std::begin(OperandWords), std::end(OperandWords), word) != std::end(OperandWords);
}

// A jump, call or restart target takes precedence; a data address counts only under CodeAndData.
std::optional<uint16_t> NamedAddress(const Item& item, LabelChoice choice) {
  if (const std::optional<uint16_t> target = item.Target()) return target;
  if (choice == LabelChoice::CodeAndData && NamesDataAddress(item)) return item.operand;
  return std::nullopt;
}

// For 0x8000, HexWord's "$8000" after the "L" becomes "L$8000", and the erase leaves "L8000".
std::string LabelName(uint16_t address) {
  std::string name = "L" + HexWord(address);
  name.erase(1, 1);  // the "$"
  return name;
}

// Both tables are indexed from first_ up to the stop of the last piece, so the gaps between pieces
// get entries too; these stay unset and are never read, as every lookup checks InRange first.
SourceLabels::SourceLabels(const MemoryImage& image, std::span<const ListedSpan> pieces,
                           LabelChoice choice, const SymbolTable* names)
    : first_(pieces.empty() ? 0 : pieces.front().start), names_(names) {
  for (const ListedSpan& piece : pieces) {
    pieces_.push_back({piece.start, std::max<uint32_t>(piece.start, RangeStop(piece.end))});
  }
  const uint32_t stop = pieces_.empty() ? first_ : pieces_.back().stop;
  itemStart_.resize(stop - first_);
  labelled_.resize(stop - first_);
  std::vector<uint16_t> named;
  for (const Piece& piece : pieces_) {
    const auto start = static_cast<int32_t>(piece.start);
    ForEachItem(image, start, static_cast<int32_t>(piece.stop), [&](const Item& item) {
      // The fill is clipped at the piece stop: a 3-byte item at 0x8000 in a piece stopping at
      // 0x8002 claims only 0x8000 and 0x8001.
      const uint32_t behind = std::min<uint32_t>(uint32_t{item.address} + item.length, piece.stop);
      std::fill(itemStart_.begin() + (item.address - first_),
                itemStart_.begin() + (behind - first_), item.address);
      const std::optional<uint16_t> address = NamedAddress(item, choice);
      // An item cut off by its piece's end records nothing, as the export writes it as bytes.
      if (address && uint32_t{item.address} + item.length <= piece.stop) {
        named.push_back(*address);
      }
      return true;
    });
  }
  // A named address inside an item labels the item's start: a jump to 0x8001 inside an item at
  // 0x8000 labels 0x8000, and the reference becomes "L8000+1".
  for (uint16_t address : named) {
    if (InRange(address)) labelled_[itemStart_[address - first_] - first_] = true;
  }
  if (names_ == nullptr) return;
  for (const auto& [address, userNames] : *names_) {
    for (const std::string& name : userNames) userNames_.insert(name);
  }
}

// upper_bound finds the first piece starting above the address, so only the one before it can hold
// it. With pieces [0x8000,0x8100) and [0x9000,0x9010), 0x8100 lands on the first piece and fails
// the stop check.
const SourceLabels::Piece* SourceLabels::PieceHolding(uint32_t address) const {
  const auto behind = std::upper_bound(
      pieces_.begin(), pieces_.end(), address,
      [](uint32_t wanted, const Piece& piece) { return wanted < piece.start; });
  if (behind == pieces_.begin()) return nullptr;
  const Piece& piece = *std::prev(behind);
  return address < piece.stop ? &piece : nullptr;
}

std::optional<uint16_t> SourceLabels::PieceOf(uint16_t address) const {
  const Piece* piece = PieceHolding(address);
  if (piece == nullptr) return std::nullopt;
  return static_cast<uint16_t>(piece->start);
}

bool SourceLabels::Whole(const Item& item) const {
  const Piece* piece = PieceHolding(item.address);
  return piece != nullptr && uint32_t{item.address} + item.length <= piece->stop;
}

const std::string* SourceLabels::UserName(uint16_t address) const {
  if (names_ == nullptr) return nullptr;
  const auto entry = names_->find(address);
  // An address whose list of names is empty counts as unnamed.
  return entry == names_->end() || entry->second.empty() ? nullptr : &entry->second.front();
}

std::string SourceLabels::OwnName(uint16_t address) const {
  std::string name = LabelName(address);
  while (userNames_.contains(name)) name += '_';
  return name;
}

std::vector<std::string> SourceLabels::Defined(uint16_t address) const {
  // The user's names replace the "L" name entirely, and count even for an address outside every
  // piece.
  if (UserName(address) != nullptr) return names_->at(address);
  if (InRange(address) && labelled_[address - first_]) return {OwnName(address)};
  return {};
}

// An exact user name wins; otherwise the name comes from the start of the holding item plus the
// offset. The result is empty when that start has neither a user name nor a label.
std::string SourceLabels::Reference(uint16_t address) const {
  if (const std::string* name = UserName(address)) return *name;
  if (!InRange(address)) return "";
  const uint16_t start = itemStart_[address - first_];
  std::string name;
  if (const std::string* user = UserName(start)) {
    name = *user;
  } else if (labelled_[start - first_]) {
    name = OwnName(start);
  } else {
    return "";
  }
  if (address != start) name += "+" + std::to_string(address - start);
  return name;
}
