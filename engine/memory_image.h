// The 64 KiB of Z80 memory the disassembler reads, with the mark of every address, and the
// storing of a loaded file's bytes into it.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Every address the Z80's 16 address lines reach; also the first address past the top.
inline constexpr int32_t MemorySize = 0x10000;

enum Mark : uint8_t { MarkCode = 0, MarkByte = 1, MarkWord = 2 };

using MarkMap = std::array<uint8_t, MemorySize>;

// A set of addresses, one bit each.
using AddressSet = std::bitset<MemorySize>;

struct MemoryImage {
  std::array<uint8_t, MemorySize> bytes{};
  // How each address is listed: as an instruction, a byte of data or a word of data.
  MarkMap marks{};

  void ClearMarks() { marks.fill(MarkCode); }
  void MarkRange(uint16_t first, uint16_t last, Mark mark);
};

// How many bytes a load from start can store: up to and including $FFFF, none when start lies
// outside memory.
std::size_t MemoryRoomFrom(int32_t start);

struct StoredSpan {
  int32_t end;       // the address behind the last byte stored (start itself when none was)
  bool endOfMemory;  // a byte was stored at $FFFF, or start lies outside memory
};

// Stores the bytes of a non-empty file from start upward, as many as there is room for;
// fileSize is the whole file's size, of which bytes may hold only the start.
StoredSpan StoreImageBytes(MemoryImage& image, int32_t start, std::span<const uint8_t> bytes,
                           uint64_t fileSize);

// The addresses a listing or an export covers after a load that stored up to end: from start to
// end, both in memory. Nothing when start lies outside memory, where a 16-bit reading of it
// would list bytes that no load put there, or when nothing was stored from start on.
struct ListedSpan {
  uint16_t start;
  int32_t end;  // the address behind the last one listed, up to 65536
};
std::optional<ListedSpan> SpanToList(int32_t start, int32_t end);
