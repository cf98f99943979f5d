// The batch tool's output: listing lines, each followed by CR LF, written through a buffer of
// fixed size, so that memory stays flat however long the listing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/range_driver.h"

class StreamLineSink final : public LineSink {
 public:
  // write takes the bytes of whole lines, a buffer at a time, and says whether all went out.
  explicit StreamLineSink(std::function<bool(std::string_view)> write) : write_(std::move(write)) {}
  char* LineSpace(std::size_t room) override;
  void AddLine(std::size_t length, const Item& item) override;
  // Writes what the buffer holds; false when any write of the listing failed.
  bool Finish();

 private:
  static constexpr std::size_t Capacity = 1 << 16;
  static constexpr std::size_t LineEnd = 2;

  void Flush();
  void Write(const char* bytes, std::size_t count);

  std::function<bool(std::string_view)> write_;
  std::size_t used_ = 0;
  bool failed_ = false;
  // A line longer than the buffer (a long chain of prefixes shown byte by byte) is laid out here.
  std::string oversized_;
  bool inOversized_ = false;
  char buffer_[Capacity];
};
