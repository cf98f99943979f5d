#include <gtest/gtest.h>

#include <string>

#include "engine/comment_text.h"

namespace {

using namespace std::string_literals;

// What the user typed, pasted or a project held, and the one line the listing and the export
// show for it.
TEST(OneLineComment, EscapesEveryControlButTab) {
  const std::pair<std::string, std::string> comments[] = {
      {"Wait for a key", "Wait for a key"},
      {"x\n        NOP\n        DEFB 1,2,3", "x\\n        NOP\\n        DEFB 1,2,3"},
      {"dos\r\nmac\r", "dos\\r\\nmac\\r"},
      {"a\tb ; c", "a\tb ; c"},
      {"nul\0 bell\a esc\x1B us\x1F del\x7F"s, "nul\\x00 bell\\x07 esc\\x1B us\\x1F del\\x7F"},
      {"C:\\new\\x41", "C:\\new\\x41"},
      {"nel\u0085 csi\u009B line\u2028para\u2029", "nel\\u0085 csi\\u009B line\\u2028para\\u2029"},
      {"\u00A0\u00E4\u2027\u202A\u20AC", "\u00A0\u00E4\u2027\u202A\u20AC"},
  };
  for (const auto& [comment, line] : comments) EXPECT_EQ(OneLineComment(comment), line) << comment;
}

// A project's string may hold any byte; the line stays UTF-8 all the same, each byte that is
// not part of a UTF-8 sequence showing its value.
TEST(OneLineComment, BytesThatAreNotUtf8ShowTheirValue) {
  const std::pair<std::string, std::string> comments[] = {
      {"\xFF\x85 cut \xC2", "\\xFF\\x85 cut \\xC2"},
      {"cut \xE2\x80", "cut \\xE2\\x80"},
      {"\xC3\xA9\xA9\xC3\xA9", "\xC3\xA9\\xA9\xC3\xA9"},
      {"\xF4\x8F\xBF\xBF \xF4\x90\x80\x80", "\xF4\x8F\xBF\xBF \\xF4\\x90\\x80\\x80"},
      {"\xED\xA0\x80 \xC0\xAF", "\\xED\\xA0\\x80 \\xC0\\xAF"},
  };
  for (const auto& [comment, line] : comments) EXPECT_EQ(OneLineComment(comment), line) << comment;
}

}  // namespace
