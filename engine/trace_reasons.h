// Why the trace decided what it did, region by region: what --trace-report lists after the lost
// flows, and what the listing can say of the line at an address.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/memory_image.h"

// Bytes from first to last, both included, that one reason decided.
struct TraceRegion {
  uint16_t first;
  uint16_t last;
  TraceReason reason;
  bool operator==(const TraceRegion&) const = default;
};

// The regions of each traced range in turn, each range's in address order: every byte of it in
// exactly one, and two regions side by side in it have different reasons. An instruction takes
// the reason of the last path that decoded its first byte; data, the last rule that found it,
// unless the user marked it. image holds the bytes that were traced.
std::vector<TraceRegion> TraceRegions(const CodeTrace& trace, const MemoryImage& image);

// The region that holds address, or null outside every range.
const TraceRegion* RegionAt(std::span<const TraceRegion> regions, uint16_t address);

// "code, reached from $8003 (CALL)".
std::string ReasonText(const TraceReason& reason);

// "$9000-$9010: code, reached from $8003 (CALL)".
std::string RegionText(const TraceRegion& region);

// What --trace-report writes for a trace: "ADDR: flow lost: ..." for each lost flow, then the
// regions.
std::vector<std::string> TraceReportLines(const CodeTrace& trace, const MemoryImage& image);
