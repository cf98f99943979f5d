#include "engine/comment_text.h"

#include <cstdint>

#include "engine/hex_text.h"
#include "engine/utf8_text.h"

namespace {

// What stands in the line for the character that text starts with, and how many bytes of
// text that character has; an empty text when it stands as it is.
struct Escape {
  std::string text;
  std::size_t length;
};

std::string HexDigits(int value) { return std::string(HexByte(value).substr(1)); }

Escape ByteEscape(uint8_t byte) {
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

// U+0080 to U+009F are C2 80 to C2 9F; U+2028 and U+2029 are E2 80 A8 and E2 80 A9. A byte
// that is no part of a UTF-8 sequence shows its value, as a control character does.
Escape EscapeAt(std::string_view text) {
  const auto byte = [&](std::size_t index) { return static_cast<uint8_t>(text[index]); };
  if ((byte(0) < 0x20 && byte(0) != '\t') || byte(0) == 0x7F) return ByteEscape(byte(0));
  const std::size_t length = Utf8SequenceLength(text);
  if (length == 0) return ByteEscape(byte(0));
  if (length == 2 && byte(0) == 0xC2 && byte(1) <= 0x9F) return WideEscape(byte(1), 2);
  if (length == 3 && byte(0) == 0xE2 && byte(1) == 0x80 && (byte(2) == 0xA8 || byte(2) == 0xA9)) {
    return WideEscape(0x2000 + (byte(2) & 0x3F), 3);
  }
  return {{}, length};
}

}  // namespace

std::string OneLineComment(std::string_view comment) {
  std::string line;
  line.reserve(comment.size());
  while (!comment.empty()) {
    const Escape escape = EscapeAt(comment);
    line += escape.text.empty() ? comment.substr(0, escape.length) : escape.text;
    comment.remove_prefix(escape.length);
  }
  return line;
}
