// "Export source...": the requester, the assembler its entry picks, the range and marks of the
// next Disassemble, and the comments of the listing on screen.
#include <set>

#include "tests/workspace/workspace_fixture.h"

namespace {

// $8000: SLL B / OTIR / JP $8000; the spellings differ between the two assemblers.
const std::string Program = {'\xCB', '\x30', '\xED', '\xB3', '\xC3', '\x00', '\x80'};

class ExportTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    fs::create_directory(Out());
    session.start = 0x8000;
    DropImage(desktop, File("program.bin", Program).string());
  }

  fs::path Out() const { return folder / "out"; }

  void Export(const std::string& answer, int patternIndex = 0) {
    ScriptAnswer(answer, patternIndex);
    ExportSourceFile(desktop);
  }

  std::set<std::string> NamesInOut() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Out())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(ExportTest, EntryOfTheRequesterPicksTheAssembler) {
  Export((Out() / "prog").string(), 0);
  ASSERT_EQ(Headless().boxes.size(), 1u);
  const BoxRecord& box = Headless().boxes[0];
  EXPECT_EQ(box.kind, "save");
  EXPECT_EQ(box.title, "Please choose file to export");
  EXPECT_EQ(box.defaultPath, folder.string() + "/");
  EXPECT_EQ(box.patterns, "pasmo source (*.asm)|*.asm|z80asm source (*.z80)|*.z80");
  EXPECT_EQ(box.patternIndex, 0);
  EXPECT_EQ(ReadWholeFile(Out() / "prog.asm"),
            "        ORG $8000\r\nL8000:\r\n        SLL B\r\n        OTIR\r\n        JP L8000\r\n");
  EXPECT_EQ(desktop.lastDirectory, Out().string() + "/");

  Export((Out() / "prog").string(), 1);
  EXPECT_EQ(ReadWholeFile(Out() / "prog.z80"),
            "        ORG $8000\r\nL8000:\r\n        SLI B\r\n        OTIR\r\n        JP L8000\r\n");
  EXPECT_TRUE(Headless().messages.empty());
}

// The extension follows the entry, as Save's does.
TEST_F(ExportTest, ExtensionOfTheEntry) {
  Export((Out() / "a.asm").string(), 1);
  Export((Out() / "B.Z80").string(), 1);
  Export((Out() / "c.ASM").string(), 0);
  EXPECT_EQ(NamesInOut(), (std::set<std::string>{"a.asm.z80", "B.Z80", "c.ASM"}));
}

// session.comments go with the listing on screen: the export carries them while it stands, and a new
// Disassemble, which clears them from the screen, clears them from the export too.
TEST_F(ExportTest, CarriesTheCommentsOfTheListing) {
  ListingSelect(1);  // OTIR
  ScriptAnswer("send the block");
  EditComment(desktop);
  Export((Out() / "commented").string());
  EXPECT_NE(ReadWholeFile(Out() / "commented.asm").find("        OTIR                    ; send the block\r\n"),
            std::string::npos);

  RebuildListing(desktop);
  Export((Out() / "rebuilt").string());
  EXPECT_EQ(ReadWholeFile(Out() / "rebuilt.asm").find("send the block"), std::string::npos);
}

// A mark set after the last Disassemble counts already: the export lists what the next one
// would.
TEST_F(ExportTest, UsesTheMarksAsTheyAreNow) {
  ListingSelect(2);  // JP $8000
  MarkSelectedLine(desktop, MarkWord);
  Export((Out() / "marked").string());
  EXPECT_EQ(ReadWholeFile(Out() / "marked.asm"),
            "        ORG $8000\r\n        SLL B\r\n        OTIR\r\n        DEFW $00C3\r\n"
            "        ADD A,B\r\n");
}

// "Where-from comments" makes each label of the export say where it is reached from.
TEST_F(ExportTest, WhereFromCommentsWhileTheItemIsOn) {
  session.whereFromComments = !session.whereFromComments;
  Export((Out() / "from").string());
  EXPECT_EQ(ReadWholeFile(Out() / "from.asm"),
            "        ORG $8000\r\nL8000:                          ; from L8000+4\r\n"
            "        SLL B\r\n        OTIR\r\n        JP L8000\r\n");
  session.whereFromComments = !session.whereFromComments;
  Export((Out() / "plain").string());
  EXPECT_EQ(ReadWholeFile(Out() / "plain.asm").find("; from"), std::string::npos);
}

TEST_F(ExportTest, NothingToExportAndCancel) {
  LoadImage(desktop, (folder / "missing.bin").string());
  ExportSourceFile(desktop);
  LoadImage(desktop, (folder / "program.bin").string());
  session.start = 0x9000;  // above the end of what was stored
  ExportSourceFile(desktop);
  EXPECT_EQ(Headless().messages, (Messages{{"Export source", "Nothing to export!"},
                                           {"Export source", "Nothing to export!"}}));
  EXPECT_TRUE(Headless().boxes.empty());

  session.start = 0x8000;
  Export("");
  EXPECT_EQ(Headless().boxes.size(), 1u);
  EXPECT_TRUE(NamesInOut().empty());
  EXPECT_EQ(desktop.lastDirectory, folder.string() + "/");
}

TEST_F(ExportTest, ReportsAPlaceItCannotWrite) {
  const fs::path target = folder / "missing" / "prog.asm";
  Export(target.string());
  EXPECT_EQ(Headless().messages, (Messages{{"Export source", "Create error:" + target.string()}}));
  EXPECT_EQ(desktop.lastDirectory, folder.string() + "/");
}

}  // namespace
