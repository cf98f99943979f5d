// Names in a listing on its way to a sink: each label's line before the line of its address, and
// the label in place of the number in the operands that name a labelled address.
#pragma once

#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/listing_names.h"
#include "engine/range_driver.h"

// A template on the next sink, so that the batch tool's sink is still called directly. Each
// listed span has its names (names[i] those of spans[i]); the lines come span after span.
template <class Next>
class NamingLineSink final : public LineSink {
 public:
  NamingLineSink(std::span<const ListedSpan> spans, const std::vector<ListingNames>& names,
                 Next& next)
      : spans_(spans), names_(names), next_(next) {}

  char* LineSpace(std::size_t room) override {
    if (space_.size() < room) space_.resize(room);
    return space_.data();
  }

  void AddLine(std::size_t length, const Item& item) override {
    const ListingNames& names = NamesOfSpanHolding(item.address);
    for (const std::string& name : names.Defined(item.address)) {
      Pass(name + ":", NameLineItem(item.address));
    }
    const std::string_view line(space_.data(), length);
    const std::string operandName = names.OperandName(item);
    if (operandName.empty()) return Pass(line, item);
    Pass(NamedLine(line, item, operandName), item);
  }

 private:
  const ListingNames& NamesOfSpanHolding(uint16_t address) {
    while (current_ + 1 < spans_.size() && address >= RangeStop(spans_[current_].end)) ++current_;
    return names_[current_];
  }

  void Pass(std::string_view line, const Item& item) {
    std::memcpy(next_.LineSpace(line.size()), line.data(), line.size());
    next_.AddLine(line.size(), item);
  }

  std::span<const ListedSpan> spans_;
  const std::vector<ListingNames>& names_;
  std::size_t current_ = 0;
  Next& next_;
  std::string space_;
};
