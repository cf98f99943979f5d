// A listing kept as strings, for tests and fuzzers that look at the lines a run hands over.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/range_driver.h"

class LinesSink final : public LineSink {
 public:
  char* LineSpace(std::size_t room) override {
    space_.resize(room);
    return space_.data();
  }
  void AddLine(std::size_t length, const Item&) override { lines.emplace_back(space_.data(), length); }
  std::vector<std::string> lines;

 private:
  std::string space_;
};
