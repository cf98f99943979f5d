// The range driver: which addresses a run lists, how it ends at the top of memory, and the
// DEFB / DEFW items that marks make.
#include "tests/engine/engine_fixture.h"

namespace {

using DriverTest = EngineTest;

struct RangeCase {
  int32_t start;
  int32_t end;
  int lines;                // memory is all NOP, so one line a byte
  const char* firstLine;    // nullptr when no line is expected
  const char* lastLine;
};

TEST_F(DriverTest, StartAndEndOfARun) {
  const std::vector<RangeCase> cases = {
      {0x8000, 0x8003, 3, "8000 NOP", "8002 NOP"},
      {0x8000, 0x8000, 0, nullptr, nullptr},
      {0x8000, 0x7000, 0, nullptr, nullptr},
      {0x0000, 0, 0, nullptr, nullptr},
      {0x0000, 131072, 0, nullptr, nullptr},    // a multiple of 65536 above the top reads as 0
      {65541, 10, 5, "0005 NOP", "0009 NOP"},   // the start counts with its low 16 bits
      {0xFFF0, -1, 15, "FFF0 NOP", "FFFE NOP"}, // -1 reads as $FFFF: no item starts there
      {0xFFF0, 65536, 16, "FFF0 NOP", "FFFF NOP"},
      {0x0000, 65536, 65536, "0000 NOP", "FFFF NOP"},
      {0x0003 + 0x10000, 0x0005 - 0x20000, 2, "0003 NOP", "0004 NOP"},
  };
  for (const RangeCase& range : cases) {
    ListingClear();
    DisassembleRange(range.start, range.end);
    SCOPED_TRACE(testing::Message() << "start " << range.start << ", end " << range.end);
    ASSERT_EQ(ListingCount(), range.lines);
    if (range.lines == 0) continue;
    EXPECT_EQ(ListingLine(0), range.firstLine);
    EXPECT_EQ(ListingLine(range.lines - 1), range.lastLine);
  }
}

TEST_F(DriverTest, RunAppendsToWhatTheListingHolds) {
  ListingAppend("kept");
  DisassembleRange(0x8000, 0x8000);
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"kept"});
  DisassembleRange(0x8000, 0x8001);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"kept", "8000 NOP"}));
}

// An item whose bytes run past $FFFF ends the run, even when the end lies further on or the
// wrapped pc lies below it: otherwise the run would go round memory for ever.
TEST_F(DriverTest, ItemAcrossTheTopOfMemoryEndsTheRun) {
  Place(0xFFFE, {0xC3, 0x34});
  Place(0x0000, {0x12, 0x00, 0x00});
  for (const int32_t end : {-1, 65536}) {
    ListingClear();
    DisassembleRange(0xFFFE, end);
    EXPECT_EQ(ListingLines(), std::vector<std::string>{"FFFE JP $1234"});
    EXPECT_EQ(pc, 0x0001);
  }
}

TEST_F(DriverTest, ItemEndingExactlyAtTheTopEndsTheRun) {
  Place(0xFFFE, {0x3E, 0x12});
  DisassembleRange(0xFFFE, -1);
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"FFFE LD A,$12"});
  EXPECT_EQ(pc, 0x0000);
}

TEST_F(DriverTest, ByteData) {
  const std::vector<std::pair<uint8_t, std::string>> cases = {
      {0x41, "DEFB $41;A"}, {0x20, "DEFB $20; "}, {0x3B, "DEFB $3B;;"},
      {0x0D, "DEFB $0D"},   {0x80, "DEFB $80"},  {0x1F, "DEFB $1F"},
      {0x7F, "DEFB $7F;\x7F"}, {0x00, "DEFB $00"}, {0xFF, "DEFB $FF"},
  };
  image.marks[0x9000] = MarkByte;
  for (const auto& [byte, text] : cases) {
    EXPECT_EQ(Decode({byte}, 0x9000), (DecodedItem{text, 1})) << Hex(byte, 2);
  }
}

TEST_F(DriverTest, WordData) {
  image.marks[0x9001] = MarkWord;
  EXPECT_EQ(Decode({0x34, 0x12}, 0x9001), (DecodedItem{"DEFW $1234", 2}));
  EXPECT_EQ(Decode({0x00, 0x00}, 0x9001), (DecodedItem{"DEFW $0000", 2}));
  EXPECT_EQ(Decode({0x41, 0x42}, 0x9001), (DecodedItem{"DEFW $4241", 2}));  // no character
}

TEST_F(DriverTest, MarksDecideEachItem) {
  Place(0x8000, {0x41, 0x42, 0x34, 0x12, 0x01, 0x34, 0x12, 0x3E, 0x07});
  image.marks[0x8000] = MarkByte;
  image.marks[0x8001] = MarkByte;
  image.marks[0x8002] = MarkWord;
  image.marks[0x8003] = MarkByte;  // inside the word: not read
  image.marks[0x8005] = MarkWord;  // inside LD BC,nn: not read
  DisassembleRange(0x8000, 0x8009);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{
                                "8000 DEFB $41;A",
                                "8001 DEFB $42;B",
                                "8002 DEFW $1234",
                                "8004 LD BC,$1234",
                                "8007 LD A,$07",
                            }));
}

TEST_F(DriverTest, WordAtTheTopTakesItsHighByteFromTheBottom) {
  image.bytes[0xFFFF] = 0x34;
  image.bytes[0x0000] = 0x12;
  image.marks[0xFFFF] = MarkWord;
  DisassembleRange(0xFFFF, 65536);
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"FFFF DEFW $1234"});
  EXPECT_EQ(pc, 0x0001);
}

// The loaded image and the marks are both read as they stand at the start of each run.
TEST_F(DriverTest, MarksOutliveANewImage) {
  image.marks[0x8000] = MarkByte;
  Place(0x8000, {0x41});
  DisassembleRange(0x8000, 0x8001);
  Place(0x8000, {0x3E});
  DisassembleRange(0x8000, 0x8001);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"8000 DEFB $41;A", "8000 DEFB $3E;>"}));
}

}  // namespace
