// The hexadecimal texts of the listing: upper-case digits, "$" in front of operands and data,
// none in the address column.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace hex_text_detail {
constexpr char UpperHexDigit[] = "0123456789ABCDEF";

// "$3E " for every byte value: its first three characters are the operand form, its last three
// the form the byte columns show. One more character behind the last entry lets every entry's
// last three be read as four.
constexpr std::array<char, 4 * 256 + 1> HexByteTable = [] {
  std::array<char, 4 * 256 + 1> table{};
  for (int value = 0; value < 256; ++value) {
    table[4 * value] = '$';
    table[4 * value + 1] = UpperHexDigit[value >> 4];
    table[4 * value + 2] = UpperHexDigit[value & 15];
    table[4 * value + 3] = ' ';
  }
  return table;
}();
}  // namespace hex_text_detail

inline const char* HexByteEntry(uint8_t value) {
  return hex_text_detail::HexByteTable.data() + 4 * value;
}

// "$00" to "$FF" of the low 8 bits.
inline std::string_view HexByte(int value) {
  return {HexByteEntry(static_cast<uint8_t>(value)), 3};
}

// Two digits of byte at out; returns the end.
inline char* PutHexPair(char* out, uint8_t byte) {
  std::memcpy(out, HexByteEntry(byte) + 1, 2);
  return out + 2;
}

// "$1234" at out; returns the end.
inline char* PutHexWord(char* out, uint16_t value) {
  *out = '$';
  PutHexPair(out + 1, static_cast<uint8_t>(value >> 8));
  return PutHexPair(out + 3, static_cast<uint8_t>(value));
}

// "$0000" to "$FFFF" of the low 16 bits.
inline std::string HexWord(int value) {
  std::string text(5, ' ');
  PutHexWord(text.data(), static_cast<uint16_t>(value));
  return text;
}
