#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/hex_text.h"
#include "platform/platform.h"

namespace {

using DigestContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;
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
  const DigestContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!file || !context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return "";
  std::vector<unsigned char> buffer(1 << 16);
  while (const std::size_t count = std::fread(buffer.data(), 1, buffer.size(), file.get())) {
    if (EVP_DigestUpdate(context.get(), buffer.data(), count) != 1) return "";
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (std::ferror(file.get()) || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return "";
  return HexDigits(digest, length);
}
