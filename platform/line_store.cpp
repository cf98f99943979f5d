#include "platform/line_store.h"

#include <algorithm>
#include <cstring>

char* LineStore::Store(std::string_view text) {
  while (currentBlock_ < blocks_.size() &&
         usedInBlock_ + text.size() > blockSizes_[currentBlock_]) {
    ++currentBlock_;
    usedInBlock_ = 0;
  }
  if (currentBlock_ == blocks_.size()) {
    // A line longer than a block (a long chain of prefixes) gets a block of its own size.
    const std::size_t size = std::max(BlockSize, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    blockSizes_.push_back(size);
  }
  char* copy = blocks_[currentBlock_].get() + usedInBlock_;
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  usedInBlock_ += text.size();
  return copy;
}

void LineStore::Append(std::string_view line) {
  lines_.emplace_back(Store(line), line.size());
}

// A line that does not grow is rewritten where it stands; a longer one is stored anew.
void LineStore::Replace(int index, std::string_view line) {
  std::string_view& stored = lines_[static_cast<std::size_t>(index)];
  if (line.size() > stored.size()) {
    stored = std::string_view(Store(line), line.size());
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
