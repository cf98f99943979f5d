// The text lines behind the listing, kept in one growing buffer so that appending a line costs
// no allocation of its own. Both platforms keep their listing here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class LineStore {
 public:
  int Count() const { return static_cast<int>(spans_.size()); }
  std::string_view Line(int index) const {
    const Span& span = spans_[static_cast<std::size_t>(index)];
    return std::string_view(text_).substr(span.offset, span.length);
  }
  void Append(std::string_view line);
  void Replace(int index, std::string_view line);
  void Clear();

 private:
  struct Span {
    std::size_t offset;
    std::size_t length;
  };
  std::string text_;
  std::vector<Span> spans_;
};
