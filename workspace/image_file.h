// Reading a file into the memory image, shared by the desktop program and the batch tool; each
// tells the user about the outcome in its own way.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/memory_image.h"

struct ImageFileLoad {
  // The file's size in bytes (capped at the largest 32-bit value), or FileSizeMissing or
  // FileSizeFolder (platform.h).
  int32_t size;
  bool readFailed;    // the file exists but could not be read; nothing was stored
  StoredSpan stored;  // what went into memory; from start to start when nothing did
};

// Copies the start of the file into image from start upward, as much as fits below $10000.
ImageFileLoad ReadImageFile(std::string_view path, int32_t start, MemoryImage& image);
