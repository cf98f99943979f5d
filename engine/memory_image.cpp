/*
 * Marks address ranges and does the bounds arithmetic for loads: a load stores only what fits
 * below 65536, and the listed span is clipped to the same top.
 */
#include "engine/memory_image.h"

#include <algorithm>

void MemoryImage::MarkRange(uint16_t first, uint16_t last, Mark mark) {
  // The counter is wider than an address, so a range that ends at $FFFF ends.
  for (uint32_t address = first; address <= last; ++address) marks[address] = mark;
}

std::size_t MemoryRoomFrom(int32_t start) {
  if (start < 0 || start > 0xFFFF) return 0;
  // A start of $C000 leaves $4000 bytes of room.
  return static_cast<std::size_t>(MemorySize - start);
}

StoredSpan StoreImageBytes(MemoryImage& image, int32_t start, std::span<const uint8_t> bytes,
                           uint64_t fileSize) {
  const std::size_t room = MemoryRoomFrom(start);
  const std::size_t count = std::min(room, bytes.size());
  // With no room the count is 0, and offset 0 keeps the iterator inside the array for a start
  // outside memory.
  std::copy_n(bytes.begin(), count, image.bytes.begin() + (room == 0 ? 0 : start));
  // A file at least as large as the room reached $FFFF: a start of $FFFF and a size of 1 give a
  // room of 1, so endOfMemory is true.
  return {room == 0 ? start : start + static_cast<int32_t>(count), fileSize >= room};
}

std::optional<ListedSpan> SpanToList(int32_t start, int32_t end) {
  if (start < 0 || start > 0xFFFF || start >= end) return std::nullopt;
  return ListedSpan{static_cast<uint16_t>(start), std::min(end, MemorySize)};
}
