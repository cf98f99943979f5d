// The range driver: turns a stretch of the memory image into items, and items into listing
// lines handed to the caller's sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/decoder.h"
#include "engine/listing_line.h"

// An end of exactly 65536 lists through the top of memory; any other start or end counts with
// its low 16 bits only.
constexpr int32_t RangeThroughTopOfMemory = MemorySize;

// The first address behind the range, as the driver compares it: 0 to 65536.
uint32_t RangeStop(int32_t end);

// Calls visit with each item from start up to, not including, end, until visit returns false.
// The run also ends after an item whose bytes run past $FFFF: the next would start over at the
// bottom of memory. Returns the address behind the last item.
template <class Visit>
uint16_t ForEachItem(const MemoryImage& image, int32_t start, int32_t end, Visit visit) {
  const uint32_t stop = RangeStop(end);
  uint16_t pc = static_cast<uint16_t>(start);
  while (pc < stop) {
    const Item item = DecodeItem(image, pc);
    const uint32_t behind = uint32_t{pc} + item.length;
    pc = static_cast<uint16_t>(behind);
    if (!visit(item) || behind > 0xFFFF) break;
  }
  return pc;
}

// Where the lines of a run go: room to write a line in, then how long the line written is and
// the item it lists, so that a sink can keep each line's address without reading it back.
class LineSink {
 public:
  virtual char* LineSpace(std::size_t room) = 0;
  virtual void AddLine(std::size_t length, const Item& item) = 0;

 protected:
  ~LineSink() = default;
};

// Lists the items from start up to, not including, end in format into sink. After each item the
// run asks cancelled and ends when it answers true. Returns the address behind the last item.
uint16_t DisassembleRange(const MemoryImage& image, LineFormat format, int32_t start, int32_t end,
                          LineSink& sink, const std::function<bool()>& cancelled);

namespace range_driver_detail {

template <LineFormat Format, class Sink, class Cancelled>
uint16_t ListRangeIn(const MemoryImage& image, int32_t start, int32_t end, Sink& sink,
                     Cancelled& cancelled) {
  return ForEachItem(image, start, end, [&](const Item& item) {
    char* line = sink.LineSpace(LineRoom(item));
    sink.AddLine(static_cast<std::size_t>(WriteListingLine(line, item, Format, image) - line), item);
    return !cancelled();
  });
}

}  // namespace range_driver_detail

// DisassembleRange for a caller that knows its sink's class and its cancel check: the calls
// for each line are then made directly, and the layout is chosen once for the whole run, which
// the batch tool's speed depends on.
template <class Sink, class Cancelled>
uint16_t ListRange(const MemoryImage& image, LineFormat format, int32_t start, int32_t end,
                   Sink& sink, Cancelled cancelled) {
  using namespace range_driver_detail;
  switch (format) {
    case FormatBytesAsComments:
      return ListRangeIn<FormatBytesAsComments>(image, start, end, sink, cancelled);
    case FormatBytesAfterAddress:
      return ListRangeIn<FormatBytesAfterAddress>(image, start, end, sink, cancelled);
    case FormatNoBytes: break;
  }
  // Any other value lists as WriteListingLine lays it out: without bytes.
  return ListRangeIn<FormatNoBytes>(image, start, end, sink, cancelled);
}
