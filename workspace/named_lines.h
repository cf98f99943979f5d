// Names in a listing on its way to a sink: each label's line before the line of its address, and
// the label in place of the number in the operands that name a labelled address.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "engine/listing_names.h"
#include "engine/range_driver.h"

// A template on the next sink, so that the batch tool's sink is still called directly.
template <class Next>
class NamingLineSink final : public LineSink {
 public:
  NamingLineSink(const ListingNames& names, Next& next) : names_(names), next_(next) {}

  char* LineSpace(std::size_t room) override {
    if (space_.size() < room) space_.resize(room);
    return space_.data();
  }

  void AddLine(std::size_t length, const Item& item) override {
    for (const std::string& name : names_.Defined(item.address)) {
      Pass(name + ":", NameLineItem(item.address));
    }
    const std::string_view line(space_.data(), length);
    const std::string operandName = names_.OperandName(item);
    if (operandName.empty()) return Pass(line, item);
    Pass(NamedLine(line, item, operandName), item);
  }

 private:
  void Pass(std::string_view line, const Item& item) {
    std::memcpy(next_.LineSpace(line.size()), line.data(), line.size());
    next_.AddLine(line.size(), item);
  }

  const ListingNames& names_;
  Next& next_;
  std::string space_;
};
