/*
 * Collects a (target, referrer) pair for each item in the listed spans that names an address,
 * sorted by target, so To finds every referrer of a target range by binary search.
 */
#include "engine/address_references.h"

#include <algorithm>
#include <optional>

#include "engine/range_driver.h"
#include "engine/source_labels.h"

AddressReferences::AddressReferences(const MemoryImage& image,
                                     std::span<const ListedSpan> spans) {
  for (const ListedSpan& span : spans) {
    const uint32_t stop = RangeStop(span.end);
    ForEachItem(image, span.start, span.end, [&](const Item& item) {
      const std::optional<uint16_t> named = NamedAddress(item, LabelChoice::CodeAndData);
      // A cut-off item is dropped: a 3-byte JP at stop-2 ends at stop+1, past the span.
      if (named && uint32_t{item.address} + item.length <= stop) {
        references_.push_back({*named, item.address});
      }
      return true;
    });
  }
  std::sort(references_.begin(), references_.end());
}

std::vector<uint16_t> AddressReferences::To(uint32_t first, uint32_t stop) const {
  const auto from = std::lower_bound(
      references_.begin(), references_.end(), first,
      [](const Reference& reference, uint32_t address) { return reference.target < address; });
  // Both searches compare only the target, so the range is first up to stop, not including stop.
  const auto to = std::lower_bound(
      from, references_.end(), stop,
      [](const Reference& reference, uint32_t address) { return reference.target < address; });
  std::vector<uint16_t> referrers;
  for (auto reference = from; reference != to; ++reference) referrers.push_back(reference->from);
  // Pairs are ordered by target first, so referrers arrive out of address order and can repeat
  // when one item names several targets in range.
  std::sort(referrers.begin(), referrers.end());
  referrers.erase(std::unique(referrers.begin(), referrers.end()), referrers.end());
  return referrers;
}
