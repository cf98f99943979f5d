/*
 * Converts between per-address state and the ranges a project stores, working on a MarkMap.
 * ForEachRun scans the addresses in order and passes each longest run that shares one key to a
 * callback. MarkRanges uses the mark as the key, while AddressRanges uses a constant, so only gaps
 * split its runs. ApplyMarkRanges writes ranges back into the marks and records their addresses,
 * and AddressesOf turns plain ranges back into a set.
 */
#include "workspace/project_ranges.h"

namespace {

constexpr uint32_t AddressCount = 65536;

// Calls add(first, last) for every run of addresses in which that share a key.
template <typename Key, typename Add>
void ForEachRun(const AddressSet& which, Key key, Add add) {
  // The counter is 32 bits so it can reach 65536 and end. The inner loop stops at the first
  // address outside the set or with a different key, so byte, byte, word gives two runs.
  for (uint32_t address = 0; address < AddressCount;) {
    if (!which[address]) {
      ++address;
      continue;
    }
    const uint32_t first = address;
    while (address < AddressCount && which[address] && key(address) == key(first)) ++address;
    add(static_cast<uint16_t>(first), static_cast<uint16_t>(address - 1));
  }
}

}  // namespace

std::vector<MarkedRange> MarkRanges(const MarkMap& marks, const AddressSet& which) {
  std::vector<MarkedRange> ranges;
  ForEachRun(
      which, [&](uint32_t address) { return marks[address]; },
      [&](uint16_t first, uint16_t last) {
        // The mark of first stands for the whole run, because every address in the run shares its
        // key.
        ranges.push_back({{first, last}, static_cast<Mark>(marks[first])});
      });
  return ranges;
}

std::vector<AddressRange> AddressRanges(const AddressSet& addresses) {
  std::vector<AddressRange> ranges;
  ForEachRun(
      addresses, [](uint32_t) { return 0; },
      [&](uint16_t first, uint16_t last) { ranges.push_back({first, last}); });
  return ranges;
}

void ApplyMarkRanges(const std::vector<MarkedRange>& ranges, MarkMap& marks, AddressSet& marked) {
  for (const MarkedRange& marking : ranges) {
    for (uint32_t address = marking.range.first; address <= marking.range.last; ++address) {
      // Where ranges overlap, the later range's mark wins.
      marks[address] = marking.mark;
      marked.set(address);
    }
  }
}

AddressSet AddressesOf(const std::vector<AddressRange>& ranges) {
  AddressSet addresses;
  for (const AddressRange& range : ranges) {
    for (uint32_t address = range.first; address <= range.last; ++address) addresses.set(address);
  }
  return addresses;
}
