// The text lines behind the listing, kept in large blocks of characters so that appending a
// line costs no allocation of its own and a long listing is never copied to grow. Both
// platforms keep their listing here.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class LineStore {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  std::string_view Line(int index) const { return lines_[static_cast<std::size_t>(index)]; }
  void Append(std::string_view line);
  void Replace(int index, std::string_view line);
  // Forgets every line; the blocks stay for the next listing.
  void Clear();

 private:
  static constexpr std::size_t BlockSize = 1 << 18;

  // A copy of text in the blocks, where it stays until the store is cleared.
  char* Store(std::string_view text);

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::size_t> blockSizes_;
  std::size_t currentBlock_ = 0;
  std::size_t usedInBlock_ = 0;
  std::vector<std::string_view> lines_;
};
