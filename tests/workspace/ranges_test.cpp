// Runs of selected lines: marks, texts, entry points and Clear marks over the addresses from the
// first line's item to the end of the last's; the user's texts in the export and in projects;
// the colours and the memory map that show what the lines are.
#include <algorithm>

#include "tests/common/assemblers.h"
#include "tests/workspace/workspace_fixture.h"
#include "workspace/project_file.h"

namespace {

// $8000 LD A,$01 / $8002 RET / $8003 "HELLO",$0D,$00 (one-byte instructions as code) /
// $800A $8003 as a word (INC BC, ADD A,B as code).
const std::string Program = std::string("\x3E\x01\xC9HELLO\x0D", 9) + std::string(1, '\0') +
                            std::string("\x03\x80", 2);
constexpr int TextFirstLine = 2, TextLastLine = 8, WordFirstLine = 9, WordLastLine = 10;

class RangesTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    session.start = 0x8000;
    DropImage(desktop, File("hello.bin", Program).string());
    ASSERT_EQ(ListingCount(), 11);
  }

  std::string Export(int patternIndex) {
    const std::string path = (folder / "hello").string();
    ScriptAnswer(path, patternIndex);
    ExportSourceFile(desktop);
    return path + (patternIndex == 0 ? ".asm" : ".z80");
  }
};

TEST_F(RangesTest, MarksTakeTheAddressesOfTheSelectedLines) {
  struct Case {
    int anchor, current;
    void (*mark)(Desktop&);
    std::vector<std::string> lines;  // from the anchor's or current line's address on
  };
  const Case cases[] = {
      {TextFirstLine, TextLastLine, [](Desktop& d) { MarkSelectedLine(d, MarkByte); },
       {"8003 DEFB $48;H", "8004 DEFB $45;E", "8005 DEFB $4C;L", "8006 DEFB $4C;L",
        "8007 DEFB $4F;O", "8008 DEFB $0D", "8009 DEFB $00", "800A INC BC"}},
      // The other way round, as Shift+Up selects; the listing shows a text as bytes.
      {TextLastLine, TextFirstLine, MarkSelectedAsText,
       {"8003 DEFB $48;H", "8004 DEFB $45;E", "8005 DEFB $4C;L", "8006 DEFB $4C;L",
        "8007 DEFB $4F;O", "8008 DEFB $0D", "8009 DEFB $00", "800A INC BC"}},
      {WordFirstLine, WordLastLine, [](Desktop& d) { MarkSelectedLine(d, MarkWord); },
       {"800A DEFW $8003"}},
      // One line takes the mark at its own address only, as it always has.
      {0, 0, [](Desktop& d) { MarkSelectedLine(d, MarkByte); },
       {"8000 DEFB $3E;>", "8001 LD BC,$48C9"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.lines.front());
    ClearMarks(session);
    RebuildListing(desktop);
    ListingSelectLines(test.anchor, test.current);
    test.mark(desktop);
    RebuildListing(desktop);
    const std::vector<std::string> lines = ListingLines();
    const int first = std::min(test.anchor, test.current);
    ASSERT_GE(lines.size(), first + test.lines.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + first,
                                       lines.begin() + first + test.lines.size()),
              test.lines);
  }
}

// A code mark over a text takes it back; the text's bytes are code again in the export.
TEST_F(RangesTest, TextIsDefmInTheExportAndAssemblesToTheSameBytes) {
  ListingSelectLines(TextFirstLine, TextLastLine);
  MarkSelectedAsText(desktop);
  ListingSelectLines(WordFirstLine, WordLastLine);
  MarkSelectedLine(desktop, MarkWord);
  RebuildListing(desktop);
  for (int pattern : {0, 1}) {
    const std::string path = Export(pattern);
    const std::string source = ReadWholeFile(path);
    EXPECT_NE(source.find("        DEFM \"HELLO\",$0D,$00\r\n"), std::string::npos) << source;
    const Assembly assembly = Assemble(AssemblerNames()[pattern], path, folder);
    ASSERT_TRUE(assembly.succeeded) << assembly.messages;
    EXPECT_EQ(std::string(assembly.bytes.begin(), assembly.bytes.end()), Program);
  }

  ListingSelectLines(TextFirstLine, TextFirstLine + 2);  // $8003-$8005, now DEFB lines
  MarkSelectedLine(desktop, MarkCode);
  EXPECT_EQ(AddressRuns(session.userTexts), (std::vector<AddressRange>{{0x8006, 0x8009}}));
}

TEST_F(RangesTest, ClearMarksAsksAndARunClearsOnlyItsOwn) {
  const auto markAll = [this] {
    ListingSelectLines(TextFirstLine, TextLastLine);
    MarkSelectedAsText(desktop);
    ListingSelectLines(WordFirstLine, WordLastLine);
    MarkSelectedLine(desktop, MarkWord);
    session.entries = {0x8000, 0x8004};
    session.argumentRules = {{0x8005, ArgumentKind::Bytes, 1}};
  };
  markAll();
  const MarkMap marked = session.image.marks;

  ListingSelect(0);
  ScriptYesNo(false);
  ClearSelectedMarks(desktop);
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].kind, "question");
  EXPECT_EQ(Headless().boxes[0].title, "Clear marks");
  EXPECT_EQ(Headless().boxes[0].prompt, "Forget every mark, entry point and call argument rule?");
  EXPECT_EQ(session.image.marks, marked) << "No keeps everything";
  EXPECT_EQ(session.entries.size(), 2u);

  ScriptYesNo(true);
  ClearSelectedMarks(desktop);
  EXPECT_TRUE(std::ranges::all_of(session.image.marks, [](uint8_t mark) { return mark == MarkCode; }));
  EXPECT_TRUE(session.userMarked.none());
  EXPECT_TRUE(session.userTexts.none());
  EXPECT_TRUE(session.entries.empty());
  EXPECT_TRUE(session.argumentRules.empty());

  // The text's first three lines: their marks, entry and rule go, without a box.
  markAll();
  ListingSelectLines(TextFirstLine, TextFirstLine + 2);
  ClearSelectedMarks(desktop);
  EXPECT_EQ(Headless().boxes.size(), 2u);
  EXPECT_EQ(AddressRuns(session.userTexts), (std::vector<AddressRange>{{0x8006, 0x8009}}));
  EXPECT_EQ(session.image.marks[0x8005], MarkCode);
  EXPECT_EQ(session.image.marks[0x8006], MarkByte);
  EXPECT_EQ(session.image.marks[0x800A], MarkWord);
  EXPECT_EQ(session.entries, std::vector<uint16_t>{0x8000});
  EXPECT_TRUE(session.argumentRules.empty());
}

// A run's entry points and the rules of routines there go from its first address to its last,
// and not one address further either way.
TEST(ClearMarksInRun, TakesEntriesAndRulesAtBothEndsAndNoneBeside) {
  Session session;
  session.entries = {0x8002, 0x8003, 0x8005, 0x8006};
  for (const uint16_t address : session.entries) {
    session.argumentRules.push_back({address, ArgumentKind::Bytes, 1});
  }
  ClearMarksIn(session, 0x8003, 0x8005);
  EXPECT_EQ(session.entries, (std::vector<uint16_t>{0x8002, 0x8006}));
  ASSERT_EQ(session.argumentRules.size(), 2u);
  EXPECT_EQ(session.argumentRules[0].target, 0x8002);
  EXPECT_EQ(session.argumentRules[1].target, 0x8006);
}

// Of several lines each becomes an entry point; when all are, none stays one.
TEST_F(RangesTest, EntryPointOnARunOfLines) {
  session.entries = {0x8004};
  ListingSelectLines(TextFirstLine, TextFirstLine + 2);
  ToggleEntryPoint(desktop);
  EXPECT_EQ(session.entries, (std::vector<uint16_t>{0x8004, 0x8003, 0x8005}));
  ToggleEntryPoint(desktop);
  EXPECT_TRUE(session.entries.empty());
}

TEST_F(RangesTest, UserTextsGoThroughAProject) {
  ListingSelectLines(TextFirstLine, TextLastLine);
  MarkSelectedAsText(desktop);
  const std::string text = WriteProjectText(ProjectOf(session, (folder / "p.qvp").string()));
  EXPECT_NE(text.find("\nmark byte $8003-$8009\nuser-text $8003-$8009\n"), std::string::npos)
      << text;

  Project project;
  std::string error;
  ASSERT_TRUE(ReadProjectText(text, project, error)) << error;
  Session read;
  TakeProject(read, project);
  EXPECT_EQ(read.userTexts, session.userTexts);
  EXPECT_EQ(read.image.marks, session.image.marks);
  EXPECT_EQ(read.userMarked, session.userMarked);

  // The statement stands in its place, behind the trace's texts.
  std::string misplaced = text;
  misplaced.insert(misplaced.find("mark byte"), "user-text $9000\n");
  EXPECT_FALSE(ReadProjectText(misplaced, project, error));
}

// Colours and the map come with the first command beyond a single line's mark; a session of
// only the pop-up's marks shows none.
TEST_F(RangesTest, KindsOfLinesAndTheMemoryMap) {
  ListingSelect(0);
  MarkSelectedLine(desktop, MarkByte);
  RebuildListing(desktop);
  EXPECT_EQ(ListingKind(0), LineKind::Code);
  EXPECT_TRUE(Headless().memoryMap.empty());

  ClearMarks(session);
  RebuildListing(desktop);
  ListingSelectLines(TextFirstLine, TextLastLine);
  MarkSelectedAsText(desktop);
  session.entries = {0x8002};
  RebuildListing(desktop);
  EXPECT_EQ(ListingKind(0), LineKind::Code);
  EXPECT_EQ(ListingKind(1), LineKind::EntryPoint);
  EXPECT_EQ(ListingKind(TextFirstLine), LineKind::UserMark);
  EXPECT_EQ(ListingKind(TextLastLine), LineKind::UserMark);
  EXPECT_EQ(ListingKind(WordFirstLine), LineKind::Code);
  const std::vector<MapRole>& map = Headless().memoryMap;
  ASSERT_EQ(map.size(), static_cast<std::size_t>(MemorySize));
  EXPECT_EQ(map[0x7FFF], MapRole::NotLoaded);
  EXPECT_EQ(map[0x8002], MapRole::Code);
  EXPECT_EQ(map[0x8003], MapRole::UserMark);
  EXPECT_EQ(map[0x800B], MapRole::Code);
  EXPECT_EQ(map[0x800C], MapRole::NotLoaded);

  GoToMapAddress(desktop, 0x8005);
  EXPECT_EQ(desktop.rows[ListingSelected()].address, 0x8005);
  GoToMapAddress(desktop, 0x0100);
  EXPECT_EQ(ListingSelected(), 0);
  GoToMapAddress(desktop, 0xF000);
  EXPECT_EQ(ListingSelected(), ListingCount() - 1);
}

}  // namespace
