#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_store.h"

namespace {

// Lines of many lengths, enough of them to fill several blocks, with one line far longer than
// a block (a long chain of prefix bytes in the layout that shows every byte).
std::vector<std::string> SampleLines() {
  std::vector<std::string> lines;
  for (int index = 0; index < 40000; ++index) {
    lines.push_back(std::to_string(index) + std::string(static_cast<std::size_t>(index % 37), 'x'));
  }
  lines.insert(lines.begin() + 20000, std::string(600000, 'D'));
  lines.insert(lines.begin() + 7, "");
  return lines;
}

void ExpectHolds(const LineStore& store, const std::vector<std::string>& lines) {
  ASSERT_EQ(store.Count(), static_cast<int>(lines.size()));
  for (std::size_t index = 0; index < lines.size(); ++index) {
    ASSERT_EQ(store.Line(static_cast<int>(index)), lines[index]) << "line " << index;
  }
}

TEST(LineStore, KeepsEveryLineAcrossBlocksAndAfterClearing) {
  LineStore store;
  std::vector<std::string> lines = SampleLines();
  for (const std::string& line : lines) store.Append(line);
  ExpectHolds(store, lines);

  // A second listing reuses the blocks; none of the first one's text may show through.
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  std::vector<std::string> second;
  for (std::size_t index = lines.size(); index-- > 0;) second.push_back(lines[index] + "!");
  for (const std::string& line : second) store.Append(line);
  ExpectHolds(store, second);
}

TEST(LineStore, LinesWrittenInPlaceSitBesideAppendedOnes) {
  LineStore store;
  store.Append("0000 NOP");
  char* space = store.Space(64);
  const std::string written = "0001 LD A,$41";
  written.copy(space, written.size());
  store.AppendWritten(written.size());
  store.Append("0003 HALT");
  ExpectHolds(store, {"0000 NOP", written, "0003 HALT"});
}

TEST(LineStore, ReplacedLinesShrinkInPlaceOrMoveWhenLonger) {
  LineStore store;
  std::vector<std::string> lines = {"0000 NOP", "0001 LD A,$41", "0003 HALT"};
  for (const std::string& line : lines) store.Append(line);
  lines[1] = "0001 LD;x";
  store.Replace(1, lines[1]);
  lines[0] = "0000 NOP;the start of the program, with a comment longer than the line";
  store.Replace(0, lines[0]);
  lines[2] = "";
  store.Replace(2, lines[2]);
  lines.push_back("0004 EI");
  store.Append(lines.back());
  ExpectHolds(store, lines);
}

}  // namespace
