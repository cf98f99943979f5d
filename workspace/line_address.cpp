/*
 * Reads at most four leading hex digits of a listing line back as its address.
 */
#include "workspace/line_address.h"

#include "workspace/value_text.h"

namespace {
constexpr std::size_t AddressColumnWidth = 4;
}  // namespace

uint16_t LineAddress(std::string_view line) {
  uint16_t address = 0;
  for (char character : line.substr(0, AddressColumnWidth)) {
    const int digit = DigitValue(character, 16);
    if (digit < 0) break;
    // Four digits give at most FFFF, so the value never wraps: "C000 ..." reads 0xC000.
    address = static_cast<uint16_t>(address * 16 + digit);
  }
  return address;
}
