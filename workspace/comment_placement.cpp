#include "workspace/comment_placement.h"

#include <cstring>

#include "engine/comment_text.h"
#include "engine/hex_text.h"

namespace {

void Append(std::string& placed, std::string_view comment) {
  if (!placed.empty()) placed += " | ";
  placed += comment;
}

}  // namespace

// The line's own comment comes first, then the moved ones by address.
std::string PlacedComment(const CommentMap& comments, int32_t lineStart, int32_t nextLineStart,
                          bool firstLine) {
  std::string placed;
  const auto own = comments.find(static_cast<uint16_t>(lineStart));
  if (own != comments.end()) placed = own->second;
  auto entry = firstLine ? comments.begin() : comments.lower_bound(static_cast<uint16_t>(lineStart));
  for (; entry != comments.end() && entry->first < nextLineStart; ++entry) {
    if (entry != own) Append(placed, "moved from " + HexWord(entry->first) + ": " + entry->second);
  }
  return placed;
}

// Every comment that reaches the listing, the window's and the batch tool's, passes here.
std::string CommentedLine(std::string_view line, std::string_view comment) {
  return std::string(line.substr(0, line.find(';'))) + ";" + OneLineComment(comment);
}

// The line is written beside the one held, and the two swap places: no line is copied but into
// the next sink.
char* CommentingLineSink::LineSpace(std::size_t room) {
  if (space_.size() < room) space_.resize(room);
  return space_.data();
}

void CommentingLineSink::AddLine(std::size_t length, const Item& item) {
  if (holding_) PassHeld(item.address);
  std::swap(space_, held_);
  heldLength_ = length;
  heldItem_ = item;
  holding_ = true;
}

void CommentingLineSink::Finish() {
  if (holding_) PassHeld(MemorySize);
  holding_ = false;
}

// Lines come in address order, so the first comment not before the held line only moves on; most
// lines have none up to the next line and pass as they are.
void CommentingLineSink::PassHeld(int32_t nextLineStart) {
  const std::string_view held(held_.data(), heldLength_);
  while (upcoming_ != comments_.end() && upcoming_->first < heldItem_.address) ++upcoming_;
  const bool before = first_ && upcoming_ != comments_.begin();
  first_ = false;
  if (!before && (upcoming_ == comments_.end() || upcoming_->first >= nextLineStart)) {
    return Pass(held);
  }
  const std::string comment = PlacedComment(comments_, heldItem_.address, nextLineStart, before);
  if (comment.empty()) return Pass(held);
  Pass(CommentedLine(held, comment));
}

void CommentingLineSink::Pass(std::string_view line) {
  std::memcpy(next_.LineSpace(line.size()), line.data(), line.size());
  next_.AddLine(line.size(), heldItem_);
}
