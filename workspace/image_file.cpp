/*
 * Reads a file's start into the memory image. ReadImageFile reads at most the room left from
 * start, then StoreImageFile copies what came back, or stores nothing when the read failed.
 */
#include "workspace/image_file.h"

StoredSpan StoreImageFile(const FileStart& file, int32_t start, MemoryImage& image) {
  if (file.outcome != ReadOutcome::Read) return {start, false};
  return StoreImageBytes(image, start, file.bytes, file.size);
}

ImageFileLoad ReadImageFile(std::string_view path, int32_t start, MemoryImage& image,
                            int quietLimitMs, ReadDigest digest) {
  ImageFileLoad load{ReadFileStart(path, MemoryRoomFrom(start), quietLimitMs, digest), {}};
  load.stored = StoreImageFile(load.file, start, image);
  return load;
}
