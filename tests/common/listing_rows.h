// A listing put on screen as the program would have listed it, for tests that start from given
// lines: each line's row takes the address its first four hex digits give.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "workspace/desktop.h"

inline uint16_t LeadingAddress(const std::string& line) {
  uint16_t address = 0;
  for (std::size_t index = 0; index < 4 && index < line.size(); ++index) {
    const char digit = line[index];
    int value = -1;
    if (digit >= '0' && digit <= '9') value = digit - '0';
    if (digit >= 'A' && digit <= 'F') value = digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f') value = digit - 'a' + 10;
    if (value < 0) break;
    address = static_cast<uint16_t>(address * 16 + value);
  }
  return address;
}

inline void ShowListing(Desktop& desktop, const std::vector<std::string>& lines, int selected) {
  ListingClear();
  desktop.rows.clear();
  for (const std::string& line : lines) {
    ListingAppend(line);
    desktop.rows.push_back({LeadingAddress(line)});
  }
  ListingSelect(selected);
}
