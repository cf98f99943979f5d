// The hexadecimal helpers through which all hex text of the listing goes, the three line
// layouts, and EmitLine, which turns an item's text into a listing line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum LineFormatValue : int32_t {
  FormatNoBytes = 6,            // address, text
  FormatBytesAsComments = 7,    // address, text, " ; " and the bytes
  FormatBytesAfterAddress = 8,  // address, the bytes in a 12-column field, text
};

extern int32_t LineFormat;

constexpr int ByteFieldWidth = 12;

// value in upper-case hex, padded with "0" to width (2 or 4).
std::string HexDigits(uint32_t value, int width);
// "$00" to "$FF" of the low 8 bits; a view of a fixed table.
std::string_view HexByte(int value);
// "3E ": a byte as ByteTrail holds it, two digits and a blank; a view of the same table.
std::string_view ByteTrailEntry(uint8_t byte);
// "$0000" to "$FFFF" of the low 16 bits.
std::string HexWord(int value);

void AppendHexPair(std::string& text, uint8_t byte);
void AppendHexWord(std::string& text, uint16_t value);

// Lays out text with LineStart and ByteTrail in the current LineFormat, empties ByteTrail,
// appends the line to the listing and selects it. The window is served once before every line.
void EmitLine(std::string_view text);
// Joins the parts of an item's text, with nothing between them, and emits its line.
void EmitText(std::initializer_list<std::string_view> parts);
