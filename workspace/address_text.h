// Reading an address as the user types it: decimal digits, or hexadecimal digits after one
// leading "$" or "#", in either case.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct AddressValue {
  uint32_t wrapped;    // the value in 32-bit two's-complement arithmetic, wrapped on overflow
  bool above16Bits;    // the true value exceeds 65535
};

// The value of a digit of base 10 or 16 (either case), or -1 when it is none.
int DigitValue(char character, uint32_t base);

// Empty when a character is no digit of the base. A lone "$" or "#" reads as 0.
std::optional<AddressValue> ParseAddressText(std::string_view text);
