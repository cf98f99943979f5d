// Shared set-up of the engine tests: a clean memory image, marks and listing for every test,
// and a way to list a few bytes placed anywhere in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/decoder_state.h"
#include "engine/line_emission.h"
#include "engine/range_driver.h"
#include "platform/platform.h"
#include "tests/common/test_support.h"

// One decoded item: its instruction text and how many bytes it took.
struct DecodedItem {
  std::string text;
  int length;
  bool operator==(const DecodedItem&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const DecodedItem& item) {
  return out << '"' << item.text << "\" (" << item.length << " bytes)";
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemoryImage.fill(0);
    ClearMarks();
    ResetDecoderState();
    ListingClear();
    LineFormat = FormatNoBytes;
  }

  static void Place(uint16_t address, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) MemoryImage[address++] = byte;
  }

  // Places bytes at address and lists exactly one item there; returns its line.
  static std::string FirstLine(const std::vector<uint8_t>& bytes, uint16_t address = 0x8000) {
    Place(address, bytes);
    ListingClear();
    DisassembleRange(address, address + 1);
    return ListingCount() == 0 ? std::string() : std::string(ListingLine(0));
  }

  // Places bytes at address and decodes the one item there, in the layout without bytes; the
  // length is how far the item moved Pc (across $FFFF too).
  static DecodedItem Decode(const std::vector<uint8_t>& bytes, uint16_t address = 0x8000) {
    LineFormat = FormatNoBytes;
    const std::string line = FirstLine(bytes, address);
    EXPECT_EQ(ListingCount(), 1);
    if (line.size() < 5) return {line, 0};
    return {line.substr(5), static_cast<uint16_t>(Pc - address)};
  }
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
