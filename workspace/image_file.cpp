#include "workspace/image_file.h"

#include <vector>

#include "platform/platform.h"

ImageFileLoad ReadImageFile(std::string_view path, int32_t start, MemoryImage& image) {
  ImageFileLoad load{FileSizeQuery(path), false, {start, false}};
  if (load.size <= 0) return load;
  std::vector<uint8_t> bytes;
  if (!ReadFileStart(path, MemoryRoomFrom(start), bytes)) {
    load.readFailed = true;
    return load;
  }
  load.stored = StoreImageBytes(image, start, bytes, static_cast<uint64_t>(load.size));
  return load;
}
