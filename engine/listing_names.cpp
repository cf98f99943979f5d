/*
 * Answers the listing's two naming questions: which names stand on lines before an item, and which
 * name replaces the address number in an item's operand. With OwnLabels::Yes both come from the
 * SourceLabels built over the listed pieces. Otherwise the names come straight from the user's
 * SymbolTable, and SourceLabels is still used to tell whether an item is whole and where an item
 * starts. NamedLine then swaps the number for the chosen name in an already written line.
 */
#include "engine/listing_names.h"

#include <optional>

#include "engine/hex_text.h"

ListingNames::ListingNames(const MemoryImage& image, std::span<const ListedSpan> pieces,
                           LabelChoice choice, const SymbolTable& names, OwnLabels ownLabels)
    : labels_(image, pieces, choice, &names), names_(names), ownLabels_(ownLabels) {}

std::vector<std::string> ListingNames::Defined(uint16_t address) const {
  if (ownLabels_ == OwnLabels::Yes) return labels_.Defined(address);
  const auto named = names_.find(address);
  return named == names_.end() ? std::vector<std::string>{} : named->second;
}

std::string ListingNames::OperandName(const Item& item) const {
  // An item cut off by the end of its piece is exported as bytes, so its operand keeps its number.
  if (!labels_.Whole(item)) return "";
  const std::optional<uint16_t> named = NamedAddress(item, LabelChoice::CodeAndData);
  if (!named) return "";
  return ownLabels_ == OwnLabels::Yes ? labels_.Reference(*named) : UserReference(*named);
}

std::string ListingNames::UserReference(uint16_t address) const {
  const auto exact = names_.find(address);
  // An exact name wins, and of several names for one address only the first is shown.
  if (exact != names_.end() && !exact->second.empty()) return exact->second.front();
  if (!labels_.InRange(address)) return "";
  // Otherwise the address may lie inside an item whose start is named: a name at $8000 and the
  // address $8002 give "name+2".
  const uint16_t start = labels_.ItemStartOf(address);
  const auto atStart = names_.find(start);
  if (atStart == names_.end() || atStart->second.empty()) return "";
  return atStart->second.front() + "+" + std::to_string(address - start);
}

std::string NamedLine(std::string_view line, const Item& item, std::string_view name) {
  // The optional is dereferenced unchecked, so the item must name an address, as one that
  // OperandName gave a name for does.
  const uint16_t address = *NamedAddress(item, LabelChoice::CodeAndData);
  // RST carries its address in the opcode and shows it as one byte.
  const std::string number = item.flow() == FlowKind::Restart ? std::string(HexByte(address))
                                                              : HexWord(address);
  // Only the first occurrence is replaced; when the number is not found, the line is returned
  // unchanged.
  const std::size_t at = line.find(number);
  std::string named(line);
  if (at != std::string_view::npos) named.replace(at, number.size(), name);
  return named;
}
