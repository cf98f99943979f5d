#include "platform/line_store.h"

#include <algorithm>
#include <cstring>

char* LineStore::SpaceInNextBlock(std::size_t room) {
  while (currentBlock_ < blocks_.size() && usedInBlock_ + room > blockSizes_[currentBlock_]) {
    ++currentBlock_;
    usedInBlock_ = 0;
  }
  if (currentBlock_ == blocks_.size()) {
    // A line longer than a block (a long chain of prefixes) gets a block of its own size.
    const std::size_t size = std::max(BlockSize, room);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    blockSizes_.push_back(size);
  }
  return blocks_[currentBlock_].get() + usedInBlock_;
}

// A line that does not grow is rewritten where it stands; a longer one is stored anew.
void LineStore::Replace(int index, std::string_view line) {
  std::string_view& stored = lines_[static_cast<std::size_t>(index)];
  if (line.size() > stored.size()) {
    char* space = Space(line.size());
    std::memcpy(space, line.data(), line.size());
    usedInBlock_ += line.size();
    stored = std::string_view(space, line.size());
    return;
  }
  char* inPlace = const_cast<char*>(stored.data());
  if (!line.empty()) std::memmove(inPlace, line.data(), line.size());
  stored = std::string_view(inPlace, line.size());
}

void LineStore::Clear() {
  lines_.clear();
  currentBlock_ = 0;
  usedInBlock_ = 0;
}
