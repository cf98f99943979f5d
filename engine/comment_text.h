// A user's comment as it stands on one line of the listing or of an exported source. The text
// is the user's and may hold anything (a project's string can hold any byte); a line break in
// it would start a line of its own, and in a source a statement of its own.
#pragma once

#include <string>
#include <string_view>

// The comment with each control character but TAB written as an escape: "\n", "\r", "\x1B"
// and "\x7F" for those of ASCII, "\u0085" for those above it (U+0080 to U+009F) and for the
// line and paragraph separators U+2028 and U+2029. A byte that is not UTF-8 shows its value
// too ("\x85"), so that the line is UTF-8 whatever the comment holds. Everything else, a
// backslash too, stays as it is, so that a comment without such characters reads exactly as it
// was written.
std::string OneLineComment(std::string_view comment);
