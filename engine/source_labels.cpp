#include "engine/source_labels.h"

#include <algorithm>

#include "engine/hex_text.h"
#include "engine/range_driver.h"

namespace {

bool NamesDataAddress(const Item& item) {
  if (item.kind == ItemKind::WordData) return true;
  const Operation* operation = item.operation();
  if (operation == nullptr) return false;
  return std::any_of(operation->operands.begin(), operation->operands.end(), [](OperandInfo operand) {
    return operand.kind == OperandKind::Immediate16 || operand.kind == OperandKind::Address;
  });
}

}  // namespace

std::optional<uint16_t> NamedAddress(const Item& item, LabelChoice choice) {
  if (const std::optional<uint16_t> target = item.Target()) return target;
  if (choice == LabelChoice::CodeAndData && NamesDataAddress(item)) return item.operand;
  return std::nullopt;
}

std::string LabelName(uint16_t address) {
  std::string name = "L" + HexWord(address);
  name.erase(1, 1);  // the "$"
  return name;
}

SourceLabels::SourceLabels(const MemoryImage& image, int32_t start, int32_t end,
                           LabelChoice choice)
    : first_(static_cast<uint16_t>(start)), stop_(std::max(first_, RangeStop(end))) {
  itemStart_.resize(stop_ - first_);
  labelled_.resize(stop_ - first_);
  std::vector<uint16_t> named;
  ForEachItem(image, start, end, [&](const Item& item) {
    const uint32_t behind = std::min<uint32_t>(uint32_t{item.address} + item.length, stop_);
    std::fill(itemStart_.begin() + (item.address - first_), itemStart_.begin() + (behind - first_),
              item.address);
    const bool wholeInRange = uint32_t{item.address} + item.length <= stop_;
    const std::optional<uint16_t> address = NamedAddress(item, choice);
    if (wholeInRange && address) named.push_back(*address);
    return true;
  });
  for (uint16_t address : named) {
    if (InRange(address)) labelled_[itemStart_[address - first_] - first_] = true;
  }
}

std::string SourceLabels::Reference(uint16_t address) const {
  if (!InRange(address)) return "";
  const uint16_t start = itemStart_[address - first_];
  if (!labelled_[start - first_]) return "";
  std::string name = LabelName(start);
  if (address != start) name += "+" + std::to_string(address - start);
  return name;
}
