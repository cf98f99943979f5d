// The image every speed measurement uses: 64 KiB of random bytes from a fixed seed, so that the
// engine benchmark and the whole-tool comparison see the same code, run after run.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

constexpr uint32_t RandomImageSeed = 20240611;
constexpr std::size_t RandomImageSize = 65536;

// std::mt19937 yields the same numbers on every standard library; the distributions do not,
// so the bytes are cut from its raw output.
inline std::vector<uint8_t> MakeRandomImage() {
  std::mt19937 generator(RandomImageSeed);
  std::vector<uint8_t> bytes(RandomImageSize);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator() >> 24);
  return bytes;
}
