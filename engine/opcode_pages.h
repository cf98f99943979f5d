// The three opcode pages of the Z80: the main page (with the DD/FD index forms), the CB page
// and the ED page. Each decodes one instruction and emits its line.
#pragma once

#include <cstdint>
#include <string_view>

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

// opcode has been fetched; the DD and FD prefixes never get here (DecodeItem takes them).
void DecodeMainPage(uint8_t opcode);
// The CB byte (and any index prefix) has been fetched.
void DecodeCBPage();
// The ED byte (and any index prefix) has been fetched.
void DecodeEDPage();
std::string_view BlockInstructionName(int index);
