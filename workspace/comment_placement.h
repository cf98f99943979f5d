// Where the user's comments stand in a new listing: each on the line that starts at its address;
// one whose address no longer starts a line on the nearest line before it, marked as moved:
// "moved from $8003: Wait for a key". Several comments on one line are joined by " | ".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/range_driver.h"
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

// Puts the comments on the lines of a listing on their way to another sink. A line is held
// until the next one shows where it ends.
class CommentingLineSink final : public LineSink {
 public:
  CommentingLineSink(const CommentMap& comments, LineSink& next)
      : comments_(comments), next_(next), upcoming_(comments.begin()) {}
  char* LineSpace(std::size_t room) override;
  void AddLine(std::size_t length, const Item& item) override;
  // Passes on the last line; call once the listing is complete or stopped.
  void Finish();

 private:
  void PassHeld(int32_t nextLineStart);
  void Pass(std::string_view line);

  const CommentMap& comments_;
  LineSink& next_;
  std::string held_;
  std::size_t heldLength_ = 0;
  Item heldItem_;
  bool holding_ = false;
  bool first_ = true;
  std::string space_;
  CommentMap::const_iterator upcoming_;  // the first comment not before the held line
};
