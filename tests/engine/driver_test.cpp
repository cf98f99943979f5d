#include "tests/engine/engine_fixture.h"

namespace {

using DriverTest = EngineTest;

TEST_F(DriverTest, ListsTheLayoutExamples) {
  Place(0x8000, {0x01, 0x34, 0x12});
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {FormatNoBytes, "8000 LD BC,$1234"},
      {FormatBytesAsComments, "8000 LD BC,$1234 ; 01 34 12 "},
      {FormatBytesAfterAddress, "8000    01 34 12   LD BC,$1234"},
  };
  for (const auto& [format, expected] : cases) {
    ListingClear();
    LineFormat = format;
    DisassembleRange(0x8000, 0x8003);
    ASSERT_EQ(ListingCount(), 1);
    EXPECT_EQ(ListingLine(0), expected);
  }
}

}  // namespace
