#include "cli/line_writer.h"

#include <cstring>

#include "engine/memory_image.h"

#include "workspace/comment_placement.h"
#include "workspace/line_address.h"

char* StreamLineSink::LineSpace(std::size_t room) {
  room += LineEnd;
  if (used_ + room > Capacity) Flush();
  inOversized_ = room > Capacity;
  if (!inOversized_) return buffer_ + used_;
  oversized_.resize(room);
  return oversized_.data();
}

void StreamLineSink::AddLine(std::size_t length) {
  char* line = inOversized_ ? oversized_.data() : buffer_ + used_;
  line[length] = '\r';
  line[length + 1] = '\n';
  if (inOversized_) {
    Write(line, length + LineEnd);
  } else {
    used_ += length + LineEnd;
  }
}

bool StreamLineSink::Finish() {
  Flush();
  return !failed_;
}

void StreamLineSink::Flush() {
  Write(buffer_, used_);
  used_ = 0;
}

void StreamLineSink::Write(const char* bytes, std::size_t count) {
  if (count == 0 || failed_) return;
  if (!write_(std::string_view(bytes, count))) failed_ = true;
}

char* CommentingLineSink::LineSpace(std::size_t room) {
  space_.resize(room);
  return space_.data();
}

void CommentingLineSink::AddLine(std::size_t length) {
  const std::string_view line(space_.data(), length);
  if (holding_) PassHeld(LineAddress(line));
  held_.assign(line);
  holding_ = true;
}

void CommentingLineSink::Finish() {
  if (holding_) PassHeld(MemorySize);
  holding_ = false;
}

void CommentingLineSink::PassHeld(int32_t nextLineStart) {
  const std::string comment = PlacedComment(comments_, LineAddress(held_), nextLineStart, first_);
  first_ = false;
  const std::string line = comment.empty() ? held_ : CommentedLine(held_, comment);
  std::memcpy(next_.LineSpace(line.size()), line.data(), line.size());
  next_.AddLine(line.size());
}
