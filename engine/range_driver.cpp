/*
 * Turns a range's end into the driver's stop address, and lists a range through any LineSink and
 * cancel check.
 */
#include "engine/range_driver.h"

uint32_t RangeStop(int32_t end) {
  return end == RangeThroughTopOfMemory ? MemorySize : static_cast<uint16_t>(end);
}

uint16_t DisassembleRange(const MemoryImage& image, LineFormat format, int32_t start, int32_t end,
                          LineSink& sink, const std::function<bool()>& cancelled) {
  return ListRange(image, format, start, end, sink, cancelled);
}
