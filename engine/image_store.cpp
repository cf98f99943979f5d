/*
 * Copies a loaded file's bytes into the shared memory image, cutting them off at the end of the
 * 64K address space.
 */
#include "engine/image_store.h"

#include <algorithm>

#include "engine/decoder_state.h"

std::size_t MemoryRoomFrom(int32_t start) {
  if (start < 0 || start > 0xFFFF) return 0;
  return static_cast<std::size_t>(0x10000 - start);
}

StoredSpan StoreImageBytes(int32_t start, const std::vector<uint8_t>& bytes) {
  const std::size_t room = MemoryRoomFrom(start);
  const std::size_t count = std::min(room, bytes.size());
  // When room is 0, count is 0 too, and the offset stays 0 so that no iterator is formed outside
  // the image. Example: start $FFFE with five bytes gives room 2, stores two bytes, and returns
  // end $10000 with endOfMemory true.
  std::copy_n(bytes.begin(), count, MemoryImage.begin() + (room == 0 ? 0 : start));
  return {room == 0 ? start : start + static_cast<int32_t>(count), bytes.size() >= room};
}
