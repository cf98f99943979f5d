// The range driver: turns a stretch of the memory image into listing lines, one item a line.
#pragma once

#include <cstdint>

// An end of exactly 65536 lists through the top of memory; any other start or end counts with
// its low 16 bits only.
constexpr int32_t RangeThroughTopOfMemory = 65536;

// Lists the items from start up to, not including, end. A run also ends after an item whose
// bytes carry Pc past $FFFF, and after any item during which Escape is found down.
void DisassembleRange(int32_t start, int32_t end);
// Decodes the item at Pc, prefixes and all, and emits its one line.
void DecodeItem();
