// SHA-256 over bytes given piece by piece, for the digest of what a read gave.
#pragma once

#include <nettle/sha2.h>

#include <cstddef>
#include <cstdint>
#include <string>

class Sha256 {
 public:
  Sha256();
  void Add(const uint8_t* bytes, std::size_t count);
  // 64 lower-case hexadecimal digits.
  std::string HexDigest();

 private:
  sha256_ctx context_;
};
