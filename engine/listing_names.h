// The names a listing shows once the user has named addresses or a trace has run: the labels of
// the exported source over the listed pieces, each on a line of its own before the line of its
// address ("print:"), and in place of the number in every operand that names an address with a
// label ("CALL print", "JR print+1", "LD HL,msg").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/item.h"
#include "engine/memory_image.h"
#include "engine/source_labels.h"

// A name's line goes down a line sink with an item of no bytes at the address it names: no item
// of the listing is ever that short.
inline Item NameLineItem(uint16_t address) { return Item{.address = address, .length = 0}; }
inline bool IsNameLine(const Item& item) { return item.length == 0; }

// Whether the listing shows the export's own "L" labels beside the user's names: a listing of
// code that no trace has told from data would label every byte of data that reads as a jump.
enum class OwnLabels : bool { No, Yes };

class ListingNames {
 public:
  // The labels the export would define with choice over the listed pieces (in address order
  // and apart), the user's names first, or the user's names alone. An operand names its address
  // here whatever the choice, when that address has a label, in whichever piece it lies.
  ListingNames(const MemoryImage& image, std::span<const ListedSpan> pieces, LabelChoice choice,
               const SymbolTable& names, OwnLabels ownLabels);

  // The names whose lines stand before the line of the item at address.
  std::vector<std::string> Defined(uint16_t address) const;
  // The name that the item's operand shows in place of its number; "" for none. An item that
  // the end of its piece cuts off names nothing, as the export writes it as bytes.
  std::string OperandName(const Item& item) const;

 private:
  // The user's name of the address, with "+n" inside an item of the range whose start has one;
  // "" for none.
  std::string UserReference(uint16_t address) const;

  SourceLabels labels_;
  const SymbolTable& names_;
  OwnLabels ownLabels_;
};

// The listing line of the item with name in place of the number of the address it names: "$8025"
// in "CALL $8025", "$18" in "RST $18". The number is the first "$" the line holds: neither the
// address column nor the bytes have one.
std::string NamedLine(std::string_view line, const Item& item, std::string_view name);
