// Putting a loaded file's bytes into the memory image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How many bytes a load from start can store: up to and including $FFFF, none when start lies
// outside memory.
std::size_t MemoryRoomFrom(int32_t start);

struct StoredSpan {
  int32_t end;       // the address behind the last byte stored (start itself when none was)
  bool endOfMemory;  // a byte was stored at $FFFF, or start lies outside memory
};

// Stores the bytes of a non-empty file from start upward, as many as there is room for. The
// caller need read no more than MemoryRoomFrom(start) bytes of the file.
StoredSpan StoreImageBytes(int32_t start, const std::vector<uint8_t>& bytes);
