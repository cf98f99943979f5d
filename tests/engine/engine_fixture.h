// Shared set-up of the engine tests: a clean memory image for every test, a listing of the
// lines the runs hand over, and a way to list a few bytes placed anywhere in memory. The engine
// runs here on its own, with no platform library.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/hex_text.h"
#include "engine/range_driver.h"
#include "tests/common/lines_sink.h"

// One decoded item: its instruction text and how many bytes it took.
struct DecodedItem {
  std::string text;
  int length;
  bool operator==(const DecodedItem&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DecodedItem& item) {
  return out << '"' << item.text << "\" (" << item.length << " bytes)";
}

// No run lists more items than memory has bytes. A run that goes on past that (round memory
// again and again) is stopped there, so that the fault fails its test at once instead of
// growing the listing until the machine runs out of memory.
constexpr std::size_t MostLinesOfARun = 65536;

// A cancel check that ends a run once it has listed more items than any run can.
inline std::function<bool()> RunawayStop() {
  return [items = std::size_t{0}]() mutable { return ++items > MostLinesOfARun; };
}

// The listing operations the tests use carry the names the program's listing has, over the
// lines this fixture collects.
class EngineTest : public ::testing::Test {
 protected:
  void Place(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) image.bytes[address++] = byte;
  }

  // Lists start to end in format behind the lines already there; pc is where the run ended.
  void DisassembleRange(int32_t start, int32_t end) {
    const std::size_t before = listing.lines.size();
    pc = ::DisassembleRange(image, format, start, end, listing, RunawayStop());
    ASSERT_LE(listing.lines.size() - before, MostLinesOfARun) << "the run did not end";
  }

  void ListingClear() { listing.lines.clear(); }
  void ListingAppend(const std::string& line) { listing.lines.push_back(line); }
  int ListingCount() const { return static_cast<int>(listing.lines.size()); }
  const std::string& ListingLine(int index) const { return listing.lines.at(index); }
  const std::vector<std::string>& ListingLines() const { return listing.lines; }

  // Places bytes at address and lists exactly one item there; returns its line.
  std::string FirstLine(const std::vector<uint8_t>& bytes, uint16_t address = 0x8000) {
    Place(address, bytes);
    ListingClear();
    DisassembleRange(address, address + 1);
    return ListingCount() == 0 ? std::string() : ListingLine(0);
  }

  // Places bytes at address and decodes the one item there, in the layout without bytes; the
  // length is how far the run moved (across $FFFF too).
  DecodedItem Decode(const std::vector<uint8_t>& bytes, uint16_t address = 0x8000) {
    format = FormatNoBytes;
    const std::string line = FirstLine(bytes, address);
    EXPECT_EQ(ListingCount(), 1);
    if (line.size() < 5) return {line, 0};
    return {line.substr(5), static_cast<uint16_t>(pc - address)};
  }

  MemoryImage image;
  LineFormat format = FormatNoBytes;
  LinesSink listing;
  uint16_t pc = 0;
};

// value as width upper-case hex digits: "0F", "BEEF".
inline std::string Hex(uint32_t value, int width) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text(static_cast<std::size_t>(width), '0');
  for (int index = width - 1; index >= 0; --index, value >>= 4) text[index] = Digits[value & 15];
  return text;
}

// "DD 36" for the failure messages of the sweeps.
inline std::string HexBytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) text += (text.empty() ? "" : " ") + Hex(byte, 2);
  return text;
}
