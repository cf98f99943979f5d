#include "workspace/image_file.h"

ImageFileLoad ReadImageFile(std::string_view path, int32_t start, MemoryImage& image,
                            int quietLimitMs) {
  ImageFileLoad load{ReadFileStart(path, MemoryRoomFrom(start), quietLimitMs), {start, false}};
  if (load.file.outcome == ReadOutcome::Read) {
    load.stored = StoreImageBytes(image, start, load.file.bytes, load.file.size);
  }
  return load;
}
