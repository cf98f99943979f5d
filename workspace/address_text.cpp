/*
 * Reads typed address text into a value that wraps at 32 bits while remembering whether it ever
 * passed 65535, so callers can refuse a large address however many digits it has.
 */
#include "workspace/address_text.h"

// Letters count only in base 16, so "1A" typed in decimal gives -1 and the whole text is refused.
int DigitValue(char character, uint32_t base) {
  if (character >= '0' && character <= '9') return character - '0';
  if (base == 16 && character >= 'A' && character <= 'F') return character - 'A' + 10;
  if (base == 16 && character >= 'a' && character <= 'f') return character - 'a' + 10;
  return -1;
}

std::optional<AddressValue> ParseAddressText(std::string_view text) {
  uint32_t base = 10;
  // An empty text has no digits to refuse and reads as 0 with the flag clear.
  if (!text.empty() && (text.front() == '$' || text.front() == '#')) {
    base = 16;
    text.remove_prefix(1);
  }
  AddressValue value{0, false};
  for (char character : text) {
    const int digit = DigitValue(character, base);
    if (digit < 0) return std::nullopt;
    value.wrapped = value.wrapped * base + static_cast<uint32_t>(digit);
    // Before the value can wrap past 32 bits it has passed 65535, so the flag is never missed.
    value.above16Bits = value.above16Bits || value.wrapped > 0xFFFF;
  }
  return value;
}
