/*
 * Tests PlacedComment, which builds one listing line's comment text from a map of comments by
 * address, and CommentedLine, which writes a comment into a line. The placed text is the line's
 * own comment, then each comment inside the line as "moved from $XXXX:", joined by " | ".
 */
#include <gtest/gtest.h>

#include "workspace/comment_placement.h"

namespace {

const CommentMap Comments = {
    {0x0FFF, "before"}, {0x1000, "own"}, {0x1001, "inside"}, {0x1002, "also inside"},
    {0x1003, "next"},
};

struct PlacementCase {
  int32_t lineStart;
  int32_t nextLineStart;
  bool firstLine;
  const char* placed;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, OwnCommentThenTheMovedOnes) {
  const PlacementCase& line = GetParam();
  EXPECT_EQ(PlacedComment(Comments, line.lineStart, line.nextLineStart, line.firstLine), line.placed);
}

// In the second case the line spans $1000 to $1002, so $1001 and $1002 move onto it and $1003
// stays for its own line; with firstLine set, $0FFF before the line joins too.
const PlacementCase PlacementCases[] = {
    {0x1000, 0x1001, false, "own"},
    {0x1000, 0x1003, false, "own | moved from $1001: inside | moved from $1002: also inside"},
    {0x1000, 0x1003, true, "own | moved from $0FFF: before | moved from $1001: inside | "
                           "moved from $1002: also inside"},
    {0x1001, 0x1003, false, "inside | moved from $1002: also inside"},
    {0x0FF0, 0x0FFF, false, ""},
    {0x1004, 0x10000, false, ""},
    {0x0FFE, 0x1000, false, "moved from $0FFF: before"},
};

INSTANTIATE_TEST_SUITE_P(Lines, Placement, ::testing::ValuesIn(PlacementCases));

TEST(CommentedLine, ReplacesWhatFollowsTheFirstSemicolon) {
  const std::pair<const char*, const char*> lines[] = {
      {"8000 NOP", "8000 NOP;mine"},
      {"8000 3E 01          LD A,$01", "8000 3E 01          LD A,$01;mine"},
      {"8000 LD A,$01 ;3E 01", "8000 LD A,$01 ;mine"},
      {"8000 DEFB $3B ;';'", "8000 DEFB $3B ;mine"},
      {"", ";mine"},
  };
  // The DEFB case shows the cut falls at the first semicolon even inside quotes, and an empty line
  // becomes just ";mine".
  for (const auto& [line, commented] : lines) EXPECT_EQ(CommentedLine(line, "mine"), commented) << line;
}

}  // namespace
