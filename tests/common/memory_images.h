// Memory images for tests: a few bytes placed at an address, every other byte zero.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/memory_image.h"

inline MemoryImage ImageWith(uint16_t address, const std::vector<uint8_t>& bytes) {
  MemoryImage image;
  for (const uint8_t byte : bytes) image.bytes[address++] = byte;
  return image;
}
