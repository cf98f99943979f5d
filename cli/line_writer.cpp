/*
 * Lays each line out in the fixed buffer, flushing first when it would not fit. A line longer than
 * the whole buffer goes into a separate string and is written at once.
 */
#include "cli/line_writer.h"

char* StreamLineSink::LineSpace(std::size_t room) {
  // Two bytes beyond the caller's room are reserved so AddLine can put CR LF at length and
  // length+1.
  room += LineEnd;
  if (used_ + room > Capacity) Flush();
  inOversized_ = room > Capacity;
  if (!inOversized_) return buffer_ + used_;
  oversized_.resize(room);
  return oversized_.data();
}

void StreamLineSink::AddLine(std::size_t length, const Item&) {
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
  // After one failed write, later ones are skipped, so Finish still reports it.
  if (count == 0 || failed_) return;
  if (!write_(std::string_view(bytes, count))) failed_ = true;
}
