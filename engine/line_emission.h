// The hexadecimal helpers through which all hex text of the listing goes, the three line
// layouts, and the emission that turns an item's text into a listing line.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/item_template.h"

enum LineFormatValue : int32_t {
  FormatNoBytes = 6,            // address, text
  FormatBytesAsComments = 7,    // address, text, " ; " and the bytes
  FormatBytesAfterAddress = 8,  // address, the bytes in a 12-column field, text
};

extern int32_t LineFormat;

constexpr int ByteFieldWidth = 12;

// "$00" to "$FF" of the low 8 bits; a view of a fixed table.
std::string_view HexByte(int value);
// "$0000" to "$FFFF" of the low 16 bits.
std::string HexWord(int value);

// Each of these lays out one line with LineStart and the bytes fetched since the last line in
// the current LineFormat, forgets those bytes, appends the line to the listing and selects it.
// The window is served once before every line.
//
// The text of an instruction: its template with the operands fetched into its slots.
void EmitItem(const ItemTemplate& item);
// A text joined from parts, with nothing between them.
void EmitText(std::initializer_list<std::string_view> parts);
