// Where the user's comments stand in a new listing: each on the line that starts at its address;
// one whose address no longer starts a line on the nearest line before it, marked as moved:
// "moved from $8003: Wait for a key". Several comments on one line are joined by " | ".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/source_export.h"

// The comment a line gets, given the address it starts at and the address the next line starts
// at (65536 after the last line): its own comment and the moved ones of the addresses up to the
// next line, "" when there is none. The first line of a listing also takes the comments of the
// addresses before it.
std::string PlacedComment(const CommentMap& comments, int32_t lineStart, int32_t nextLineStart,
                          bool firstLine);
// The line with comment in place of the text behind its first ";", or behind it; a control
// character in comment stands as its escape (OneLineComment), so the line stays one line.
std::string CommentedLine(std::string_view line, std::string_view comment);
