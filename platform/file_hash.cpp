/*
 * Computes a SHA-256 digest as lowercase hex: Sha256 holds a hashing context that Add feeds in
 * call order, and HexDigest finishes it and spells each digest byte as two digits.
 */
#include "engine/hex_text.h"
#include "platform/sha256.h"

namespace {

std::string HexDigits(const unsigned char* bytes, unsigned count) {
  std::string hex;
  for (unsigned index = 0; index < count; ++index) {
    // HexByte's text loses its first character, leaving two digits, whose letters A to F are
    // lowered so that, for example, "AF" becomes "af".
    const std::string_view pair = HexByte(bytes[index]).substr(1);
    for (char digit : pair) hex += static_cast<char>(digit >= 'A' ? digit - 'A' + 'a' : digit);
  }
  return hex;
}

}  // namespace

Sha256::Sha256() { sha256_init(&context_); }

void Sha256::Add(const uint8_t* bytes, std::size_t count) {
  sha256_update(&context_, count, bytes);
}

std::string Sha256::HexDigest() {
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context_, SHA256_DIGEST_SIZE, digest);
  return HexDigits(digest, SHA256_DIGEST_SIZE);
}
