// How a Z80 opcode byte splits into fields, and the index register a DD or FD prefix chooses.
#pragma once

#include <cstdint>

// The published x/y/z/p/q split of a Z80 opcode byte.
struct OpcodeFields {
  int x;  // bits 7-6
  int y;  // bits 5-3
  int z;  // bits 2-0
  int p;  // bits 5-4
  int q;  // bit 3
};

constexpr OpcodeFields SplitOpcode(uint8_t opcode) {
  const int y = (opcode >> 3) & 7;
  return {opcode >> 6, y, opcode & 7, y >> 1, y & 1};
}

// Which register HL stands for: itself, or IX after DD, IY after FD.
enum IndexPrefix : uint8_t { IndexNone = 0, IndexIX = 2, IndexIY = 3 };
