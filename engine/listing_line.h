// The listing's texts: an item's text as the listing shows it, and the three line layouts that
// put the address and the item's bytes around it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/item.h"
#include "engine/memory_image.h"

enum LineFormat : uint8_t {
  FormatNoBytes,            // address, text
  FormatBytesAsComments,    // address, text, " ; " and the bytes
  FormatBytesAfterAddress,  // address, the bytes in a 12-column field, text
};

constexpr int ByteFieldWidth = 12;

// Texts are written in blocks of fixed size, so the room given for a line must be at least
// LineRoom: its text, all of its bytes, and the blocks' surplus.
std::size_t LineRoom(const Item& item);

// Writes the item's text ("LD BC,$1234", "DEFB $41;A") at out; returns the end.
char* WriteItemText(char* out, const Item& item);
// Writes the item's whole line in format at out, with the bytes it shows read from image;
// returns the end. No line end is written.
char* WriteListingLine(char* out, const Item& item, LineFormat format, const MemoryImage& image);
