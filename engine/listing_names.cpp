#include "engine/listing_names.h"

#include <optional>

#include "engine/hex_text.h"
#include "engine/range_driver.h"

ListingNames::ListingNames(const MemoryImage& image, int32_t start, int32_t end,
                           LabelChoice choice, const SymbolTable& names)
    : labels_(image, start, end, choice, &names), stop_(RangeStop(end)) {}

std::string ListingNames::OperandName(const Item& item) const {
  if (uint32_t{item.address} + item.length > stop_) return "";
  const std::optional<uint16_t> named = NamedAddress(item, LabelChoice::CodeAndData);
  return named ? labels_.Reference(*named) : "";
}

std::string NamedLine(std::string_view line, const Item& item, std::string_view name) {
  const uint16_t address = *NamedAddress(item, LabelChoice::CodeAndData);
  // RST carries its address in the opcode and shows it as one byte.
  const std::string number = item.flow() == FlowKind::Restart ? std::string(HexByte(address))
                                                              : HexWord(address);
  const std::size_t at = line.find(number);
  std::string named(line);
  if (at != std::string_view::npos) named.replace(at, number.size(), name);
  return named;
}
