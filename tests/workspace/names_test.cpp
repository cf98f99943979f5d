// Names on screen: the user's labels and a trace's, on lines of their own and in the operands
// that name their addresses; "Show names"; "References..." and where it goes.
#include "tests/workspace/workspace_fixture.h"

namespace {

using Lines = std::vector<std::string>;

Lines ShownLines() {
  Lines lines;
  for (int index = 0; index < ListingCount(); ++index) lines.emplace_back(ListingLine(index));
  return lines;
}

class NamesTest : public WorkspaceTest {
 protected:
  // $8000 CALL $8008   $8003 CALL $8008   $8006 JR $8000   $8008 LD A,(HL)   $8009 RET
  void DropProgram() {
    session.start = 0x8000;
    DropImage(desktop, File("program.bin", "\xCD\x08\x80\xCD\x08\x80\x18\xF8\x7E\xC9").string());
    ASSERT_EQ(ShownLines(), Plain);
  }

  void Label(int line, const std::string& name) {
    ListingSelect(line);
    ScriptAnswer(name);
    EnterLabel(desktop);
  }

  const Lines Plain = {"8000 CALL $8008", "8003 CALL $8008", "8006 JR $8000", "8008 LD A,(HL)",
                       "8009 RET"};
  const Lines Named = {"8000 CALL print", "8003 CALL print", "8006 JR $8000", "print:",
                       "8008 LD A,(HL)", "8009 RET"};
};

TEST_F(NamesTest, ALabelShowsAtOnceAtItsAddressAndAtEveryCallUntilShowNamesIsOff) {
  DropProgram();
  Label(3, "print");
  EXPECT_EQ(ShownLines(), Named);
  EXPECT_EQ(ListingSelected(), 4) << "the labelled item's line stays selected";
  ASSERT_EQ(desktop.rows.size(), Named.size());
  EXPECT_TRUE(desktop.rows[3].label);
  EXPECT_EQ(desktop.rows[3].address, 0x8008);
  EXPECT_FALSE(desktop.rows[4].label);

  ToggleShowNames(desktop);
  EXPECT_EQ(ShownLines(), Plain);
  EXPECT_EQ(ListingSelected(), 3);
  ToggleShowNames(desktop);
  EXPECT_EQ(ShownLines(), Named);

  // Save writes what the window shows.
  ScriptAnswer((folder / "named.lst").string(), 1);
  SaveListing(desktop);
  std::string saved;
  for (const std::string& line : Named) saved += line + "\r\n";
  EXPECT_EQ(ReadWholeFile(folder / "named.lst"), saved);
  EXPECT_TRUE(Headless().messages.empty());
}

// A name's line stands for its item's line: a comment goes on the item's line, and Go to,
// Find and Follow land on the item's line.
TEST_F(NamesTest, ANameLineActsOnItsItemsLine) {
  DropProgram();
  Label(3, "print");
  ListingSelect(3);
  ScriptAnswer("wait for a key");
  EditComment(desktop);
  EXPECT_EQ(ListingLine(3), "print:");
  EXPECT_EQ(ListingLine(4), "8008 LD A,(HL);wait for a key");
  EXPECT_EQ(session.comments.at(0x8008), "wait for a key");

  ScriptAnswer("print");
  GoToAddress(desktop);
  EXPECT_EQ(ListingSelected(), 4);
  ListingSelect(0);
  FollowSelectedLine(desktop);
  EXPECT_EQ(ListingSelected(), 4);
  ListingSelect(0);
  ScriptAnswer("print");
  FindText(desktop);
  EXPECT_EQ(ListingSelected(), 1) << "the next line that shows the name";
}

TEST_F(NamesTest, ReferencesListTheReferringLinesAndGoToTheOneChosen) {
  DropProgram();
  Label(3, "print");
  ListingSelect(3);  // the name's line asks for its item's references
  ScriptAnswer("1");
  ListReferences(desktop);
  ASSERT_EQ(Headless().boxes.size(), 2u);
  const BoxRecord& box = Headless().boxes[1];
  EXPECT_EQ(box.kind, "list");
  EXPECT_EQ(box.title, "References");
  EXPECT_EQ(box.prompt, "References to $8008:");
  EXPECT_EQ(box.texts, (Lines{"8000 CALL print", "8003 CALL print"}));
  EXPECT_EQ(ListingSelected(), 1);
  GoBack(desktop);
  EXPECT_EQ(ListingSelected(), 4) << "Back returns to the item References was asked of";

  ScriptAnswer("");  // cancelled
  ListReferences(desktop);
  EXPECT_EQ(ListingSelected(), 4);

  ListingSelect(1);
  ListReferences(desktop);
  EXPECT_EQ(Headless().messages, (Messages{{"References", "No references to $8003."}}));
}

// A trace brings the labels the export makes; Clear marks takes them away with the trace.
TEST_F(NamesTest, ATracesLabelsShowUntilClearMarks) {
  DropProgram();
  TraceListing(desktop);
  EXPECT_EQ(ShownLines(), (Lines{"L8000:", "8000 CALL L8008", "8003 CALL L8008", "8006 JR L8000",
                                 "L8008:", "8008 LD A,(HL)", "8009 RET"}));
  ClearMarks(session);
  RebuildListing(desktop);
  EXPECT_EQ(ShownLines(), Plain);
}

TEST_F(NamesTest, ImportedSymbolsShowAtOnceAndTheBoxSaysHowManyWereRead) {
  DropProgram();
  const fs::path symbols = File("program.sym", "print EQU $8008\nloop EQU $8000\n");
  ScriptAnswer(symbols.string());
  ImportSymbolFile(desktop);
  EXPECT_EQ(ShownLines(), (Lines{"loop:", "8000 CALL print", "8003 CALL print", "8006 JR loop",
                                 "print:", "8008 LD A,(HL)", "8009 RET"}));
  EXPECT_EQ(Headless().messages,
            (Messages{{"Import symbols", "Read 2 names from " + symbols.string() + "."}}));
}

}  // namespace
