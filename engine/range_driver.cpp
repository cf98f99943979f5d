#include "engine/range_driver.h"

uint32_t RangeStop(int32_t end) {
  return end == RangeThroughTopOfMemory ? 0x10000 : static_cast<uint16_t>(end);
}

uint16_t DisassembleRange(const MemoryImage& image, LineFormat format, int32_t start, int32_t end,
                          LineSink& sink, const std::function<bool()>& cancelled) {
  return ForEachItem(image, start, end, [&](const Item& item) {
    char* line = sink.LineSpace(LineRoom(item));
    sink.AddLine(static_cast<std::size_t>(WriteListingLine(line, item, format, image) - line));
    return !cancelled();
  });
}
