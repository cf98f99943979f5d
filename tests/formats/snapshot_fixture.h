// ZX Spectrum snapshots written from their published layouts, around 48 KiB of RAM that holds
// what the .z80 packing must get right: long runs, ED ED in the data, a lone ED before a run.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/formats/formats_fixture.h"

constexpr uint16_t RamStart = 0x4000;
constexpr std::size_t RamSize = 0xC000;
constexpr std::size_t PageSize = 0x4000;

// The RAM from $4000, with program at address.
inline Bytes SampleRam(const Bytes& program, uint16_t address) {
  Bytes ram(RamSize);
  for (std::size_t i = 0; i < 0x1800; ++i) ram[i] = static_cast<uint8_t>(i * 37 >> 3);
  const std::size_t tricky = 0x2000;
  const Bytes edges = {0xED, 0xED, 0x01, 0xED, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41,
                       0xED, 0xED, 0xED, 0xED, 0xED, 0xED, 0x00, 0xED, 0x00, 0xED};
  std::copy(edges.begin(), edges.end(), ram.begin() + tricky);
  std::fill(ram.begin() + 0x3000, ram.begin() + 0x3400, 0xFF);  // longer than one run
  std::copy(program.begin(), program.end(), ram.begin() + (address - RamStart));
  ram.back() = 0xED;  // a lone ED as the last byte of a page
  return ram;
}

// The .z80 packing: a run of five or more bytes, or of two or more EDs, as ED ED count byte;
// the byte after a lone ED is never packed.
inline Bytes Packed(const uint8_t* bytes, std::size_t size) {
  Bytes packed;
  for (std::size_t at = 0; at < size;) {
    std::size_t run = 1;
    while (at + run < size && bytes[at + run] == bytes[at] && run < 255) ++run;
    if (run >= 5 || (bytes[at] == 0xED && run >= 2)) {
      packed.insert(packed.end(), {0xED, 0xED, static_cast<uint8_t>(run), bytes[at]});
      at += run;
      continue;
    }
    packed.push_back(bytes[at]);
    if (bytes[at++] == 0xED && at < size) packed.push_back(bytes[at++]);
  }
  return packed;
}

// 27 bytes of registers, of which only SP matters here, then the RAM with the PC pushed.
inline Bytes Sna(Bytes ram, uint16_t sp, uint16_t pc) {
  ram[sp - RamStart] = static_cast<uint8_t>(pc);
  ram[sp - RamStart + 1] = static_cast<uint8_t>(pc >> 8);
  Bytes file(27 + RamSize);
  PutWord(file, 23, sp);
  std::copy(ram.begin(), ram.end(), file.begin() + 27);
  return file;
}

inline Bytes Z80Version1(const Bytes& ram, uint16_t pc, bool packed) {
  Bytes file(30);
  PutWord(file, 6, pc);
  file[12] = packed ? 0x20 : 0x00;
  if (!packed) return Joined({file, ram});
  return Joined({file, Packed(ram.data(), ram.size()), {0x00, 0xED, 0xED, 0x00}});
}

struct Z80Page {
  uint8_t number;
  bool packed;  // otherwise stored as it is, with the length $FFFF (version 3)
};

inline uint16_t PageAddress(uint8_t number) {
  return number == 8 ? 0x4000 : number == 4 ? 0x8000 : number == 5 ? 0xC000 : 0x0000;
}

// Versions 2 (extraLength 23) and 3 (54 or 55); pages other than 4, 5 and 8 hold zeros.
inline Bytes Z80Version2Or3(const Bytes& ram, uint16_t pc, uint16_t extraLength, uint8_t mode,
                            const std::vector<Z80Page>& pages) {
  Bytes file(32 + extraLength);
  PutWord(file, 30, extraLength);
  PutWord(file, 32, pc);
  file[34] = mode;
  const Bytes zeros(PageSize);
  for (const Z80Page& page : pages) {
    const uint16_t address = PageAddress(page.number);
    const uint8_t* bytes = address ? ram.data() + (address - RamStart) : zeros.data();
    const Bytes stored = page.packed ? Packed(bytes, PageSize) : Bytes(bytes, bytes + PageSize);
    Bytes head(3);
    PutWord(head, 0, page.packed ? static_cast<uint16_t>(stored.size()) : 0xFFFF);
    head[2] = page.number;
    file = Joined({file, head, stored});
  }
  return file;
}
