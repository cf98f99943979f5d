#include <nettle/sha2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/hex_text.h"
#include "platform/platform.h"

namespace {

using OpenFile = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

std::string HexDigits(const unsigned char* bytes, unsigned count) {
  std::string hex;
  for (unsigned index = 0; index < count; ++index) {
    const std::string_view pair = HexByte(bytes[index]).substr(1);
    for (char digit : pair) hex += static_cast<char>(digit >= 'A' ? digit - 'A' + 'a' : digit);
  }
  return hex;
}

}  // namespace

std::string FileSha256(std::string_view path) {
  const OpenFile file(std::fopen(std::string(path).c_str(), "rb"), &std::fclose);
  if (!file) return "";
  sha256_ctx context;
  sha256_init(&context);
  std::vector<uint8_t> buffer(1 << 16);
  while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file.get())) {
    sha256_update(&context, count, buffer.data());
  }
  if (std::ferror(file.get())) return "";
  uint8_t digest[SHA256_DIGEST_SIZE];
  sha256_digest(&context, SHA256_DIGEST_SIZE, digest);
  return HexDigits(digest, SHA256_DIGEST_SIZE);
}
