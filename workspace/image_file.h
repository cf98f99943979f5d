// Reading a file into the memory image, shared by the desktop program and the batch tool; each
// tells the user about the outcome in its own way.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/memory_image.h"
#include "platform/platform.h"

struct ImageFileLoad {
  FileStart file;     // how reading went, the file's size, whether it is a pipe or device
  StoredSpan stored;  // what went into memory; from start to start when nothing did
};

// Copies the start of the file into image from start upward, as much as fits below $10000. A
// pipe or device that stays silent for quietLimitMs is given up (WaitWithoutLimit: never).
// With ReadDigest::Sha256 the file's size and digest are those of the bytes read, once.
// Stores what a read of the file gave into image from start upward, as much as fits below
// $10000; nothing when the read failed.
StoredSpan StoreImageFile(const FileStart& file, int32_t start, MemoryImage& image);

ImageFileLoad ReadImageFile(std::string_view path, int32_t start, MemoryImage& image,
                            int quietLimitMs, ReadDigest digest = ReadDigest::None);
