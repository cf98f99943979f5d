// Some editors put a UTF-8 byte-order mark before the first line of a text file they save. It
// is no part of the text, and left in, it would stand invisibly in the first line's message.
#pragma once

#include <string_view>

inline std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  return text;
}
