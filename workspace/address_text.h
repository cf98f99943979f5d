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

// Empty when a character is no digit of the base. A lone "$" or "#" reads as 0.
std::optional<AddressValue> ParseAddressText(std::string_view text);
