// The text lines behind the listing, kept in large blocks of characters so that appending a
// line costs no allocation of its own and a long listing is never copied to grow. Both
// platforms keep their listing here.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class LineStore {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  std::string_view Line(int index) const { return lines_[static_cast<std::size_t>(index)]; }
  // A line written in place: Space gives room for up to room characters behind the last line,
  // and AppendWritten keeps the first length of them as a line. Inline, as a disassembly adds
  // every line it lists this way.
  char* Space(std::size_t room) {
    if (currentBlock_ < blocks_.size() && usedInBlock_ + room <= blockSizes_[currentBlock_]) {
      return blocks_[currentBlock_].get() + usedInBlock_;
    }
    return SpaceInNextBlock(room);
  }
  void AppendWritten(std::size_t length) {
    lines_.emplace_back(blocks_[currentBlock_].get() + usedInBlock_, length);
    usedInBlock_ += length;
  }
  void Append(std::string_view line) {
    char* space = Space(line.size());
    if (!line.empty()) std::memcpy(space, line.data(), line.size());
    AppendWritten(line.size());
  }
  void Replace(int index, std::string_view line);
  // Forgets every line; the blocks stay for the next listing.
  void Clear();

 private:
  static constexpr std::size_t BlockSize = 1 << 18;

  char* SpaceInNextBlock(std::size_t room);

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::size_t> blockSizes_;
  std::size_t currentBlock_ = 0;
  std::size_t usedInBlock_ = 0;
  std::vector<std::string_view> lines_;
};
