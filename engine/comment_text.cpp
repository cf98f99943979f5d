#include "engine/comment_text.h"

#include <cstdint>

#include "engine/hex_text.h"

namespace {

// What stands in the line for the character that text starts with, and how many bytes of
// text that character has; a length of 0 when it stands as it is.
struct Escape {
  std::string text;
  std::size_t length;
};

std::string HexDigits(int value) { return std::string(HexByte(value).substr(1)); }

Escape AsciiEscape(uint8_t byte) {
  switch (byte) {
    case '\n': return {"\\n", 1};
    case '\r': return {"\\r", 1};
    default: return {"\\x" + HexDigits(byte), 1};
  }
}

Escape WideEscape(uint32_t codePoint, std::size_t length) {
  return {"\\u" + HexDigits(static_cast<int>(codePoint >> 8)) +
              HexDigits(static_cast<int>(codePoint)), length};
}

// U+0080 to U+009F are C2 80 to C2 9F; U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
Escape EscapeAt(std::string_view text) {
  const auto byte = [&](std::size_t index) { return static_cast<uint8_t>(text[index]); };
  if ((byte(0) < 0x20 && byte(0) != '\t') || byte(0) == 0x7F) return AsciiEscape(byte(0));
  if (text.size() >= 2 && byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) {
    return WideEscape(byte(1), 2);
  }
  if (text.size() >= 3 && byte(0) == 0xE2 && byte(1) == 0x80 &&
      (byte(2) == 0xA8 || byte(2) == 0xA9)) {
    return WideEscape(0x2000 + (byte(2) & 0x3F), 3);
  }
  return {{}, 0};
}

}  // namespace

std::string OneLineComment(std::string_view comment) {
  std::string line;
  line.reserve(comment.size());
  while (!comment.empty()) {
    const Escape escape = EscapeAt(comment);
    if (escape.length == 0) {
      line += comment.front();
      comment.remove_prefix(1);
    } else {
      line += escape.text;
      comment.remove_prefix(escape.length);
    }
  }
  return line;
}
