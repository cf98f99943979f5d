#include "engine/source_references.h"

#include <optional>

#include "engine/hex_text.h"
#include "engine/range_driver.h"

namespace {

// The last label defined at or above the items walked so far.
struct NearestLabel {
  std::string name;  // empty before the first label of the range
  uint16_t address = 0;

  std::string PlaceOf(uint16_t address) const {
    if (name.empty()) return HexWord(address);
    if (address == this->address) return name;
    return name + "+" + std::to_string(address - this->address);
  }
};

}  // namespace

Referrers FindReferrers(const MemoryImage& image, int32_t start, int32_t end, LabelChoice choice,
                        const SourceLabels& labels) {
  const uint32_t stop = RangeStop(end);
  Referrers referrers;
  NearestLabel nearest;
  ForEachItem(image, start, end, [&](const Item& item) {
    if (const std::vector<std::string> names = labels.Defined(item.address); !names.empty()) {
      nearest = {names.front(), item.address};
    }
    // An item that the end of the range cuts off is written as bytes and names nothing.
    const std::optional<uint16_t> named = NamedAddress(item, choice);
    if (!named || uint32_t{item.address} + item.length > stop || !labels.InRange(*named)) {
      return true;
    }
    const uint16_t statement = labels.ItemStartOf(*named);
    if (statement != item.address) referrers[statement].push_back(nearest.PlaceOf(item.address));
    return true;
  });
  return referrers;
}
