#include "platform/line_store.h"

void LineStore::Append(std::string_view line) {
  spans_.push_back({text_.size(), line.size()});
  text_.append(line);
}

// A line that does not grow is rewritten where it stands; a longer one moves to the end of the
// buffer, leaving its old text unused until the store is cleared.
void LineStore::Replace(int index, std::string_view line) {
  Span& span = spans_[static_cast<std::size_t>(index)];
  if (line.size() <= span.length) {
    text_.replace(span.offset, line.size(), line);
  } else {
    span.offset = text_.size();
    text_.append(line);
  }
  span.length = line.size();
}

void LineStore::Clear() {
  text_.clear();
  spans_.clear();
}
