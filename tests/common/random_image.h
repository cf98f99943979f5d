// Random memory images from a fixed seed, the same on every standard library: the benchmarks'
// 64 KiB image and the images that tests list.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

// The image every speed measurement uses: MakeRandomImage() with its defaults.
constexpr uint32_t RandomImageSeed = 20240611;
constexpr std::size_t RandomImageSize = 65536;

// std::mt19937 yields the same numbers on every standard library; the distributions do not,
// so the bytes are cut from its raw output.
inline std::vector<uint8_t> MakeRandomImage(uint32_t seed = RandomImageSeed,
                                            std::size_t size = RandomImageSize) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator() >> 24);
  return bytes;
}
