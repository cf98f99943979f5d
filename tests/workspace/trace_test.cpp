// "Trace code" and "Entry point" on the headless platform: a program assembled by pasmo, loaded
// as the user loads it, traced, and its listing read line by line.
#include <algorithm>

#include "tests/common/assembled_program.h"
#include "workspace_fixture.h"

namespace {

class TraceTest : public WorkspaceTest {
 protected:
  AssembledProgram Load(const std::string& source) {
    std::ofstream(folder / "program.asm") << source;
    AssembledProgram program = AssembleFile(folder / "program.asm", folder);
    EXPECT_TRUE(program.assembled) << program.messages;
    session.start = program.origin;
    LoadImage(desktop, (folder / "program.bin").string());
    return program;
  }

  AssembledProgram LoadTestProgram(const std::string& name) {
    return Load(ReadWholeFile(fs::path(QUORVANE_TEST_PROGRAMS) / name));
  }

  static int IndexOfAddress(uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X ", address);
    for (int index = 0; index < ListingCount(); ++index) {
      if (ListingLine(index).starts_with(text)) return index;
    }
    return -1;
  }

  static std::string LineAt(uint16_t address) {
    const int index = IndexOfAddress(address);
    return index < 0 ? "" : std::string(ListingLine(index));
  }
};

TEST_F(TraceTest, ListsCodeAndDataAsTheSourceHasThemAndCommentsWhereTheFlowIsLost) {
  const AssembledProgram game = LoadTestProgram("game.asm");
  TraceListing(desktop);
  EXPECT_EQ(ListedAsCode(ListingLines(), game.origin, game.End()), game.code);
  const uint16_t computedJump = game.Label("states") - 1;
  EXPECT_TRUE(LineAt(computedJump).ends_with(
      " JP (HL);flow lost: jump to an address computed at run time"))
      << LineAt(computedJump);
  EXPECT_EQ(LineAt(game.Label("handler")),
            LineAt(game.Label("handler")).substr(0, 5) +
                "CALL $0000;flow lost: the program rewrites this target");
}

TEST_F(TraceTest, EntryPointsAndTheUsersMarksWinUntilClearMarks) {
  Load(R"asm(
        org $8000
        ld a,1
        ret
helper: ld b,2
        ld c,3
        jr $-$40
        db "Helper",0
)asm");
  TraceListing(desktop);
  EXPECT_EQ(LineAt(0x8003), "8003 DEFB $06");

  ListingSelect(IndexOfAddress(0x8003));
  ToggleEntryPoint(desktop);
  EXPECT_EQ(session.entries, std::vector<uint16_t>{0x8003});
  ToggleEntryPoint(desktop);
  EXPECT_TRUE(session.entries.empty()) << "Entry point on an entry point takes it away";
  ToggleEntryPoint(desktop);
  TraceListing(desktop);
  EXPECT_EQ(LineAt(0x8003), "8003 LD B,$02");
  EXPECT_EQ(LineAt(0x8005), "8005 LD C,$03");

  // The user's byte mark stays through the next trace, which says where its path stopped.
  ListingSelect(IndexOfAddress(0x8005));
  MarkSelectedLine(desktop, MarkByte);
  TraceListing(desktop);
  EXPECT_EQ(LineAt(0x8003), "8003 LD B,$02;flow lost: runs into data at $8005");
  EXPECT_EQ(LineAt(0x8005), "8005 DEFB $0E");

  // Clear marks forgets the marks and the entry points alike.
  ClearMarks(session);
  EXPECT_TRUE(session.entries.empty());
  TraceListing(desktop);
  EXPECT_EQ(LineAt(0x8003), "8003 DEFB $06");
  EXPECT_EQ(LineAt(0x8005), "8005 DEFB $0E");
  RebuildListing(desktop);
  EXPECT_EQ(LineAt(0x8005), "8005 DEFB $0E") << "Disassemble keeps the trace's marks";
  EXPECT_EQ(LineAt(0x8000), "8000 LD A,$01");
}

// The ROM's restarts $08 and $18 read an error number and a text from behind the RST: the trace
// says so at each RST, and once told, lists every byte as its source has it.
TEST_F(TraceTest, CallArgumentsTellWhatFollowsARestart) {
  const AssembledProgram rom = LoadTestProgram("rom.asm");
  TraceListing(desktop);
  const uint16_t printsText = rom.Label("start") + 6;  // RST $18 with "MINI ROM 1.0"
  EXPECT_EQ(LineAt(printsText),
            "0082 RST L0018;flow lost: $0018 reads its return address; arguments may follow");
  EXPECT_NE(ListedAsCode(ListingLines(), rom.origin, rom.End()), rom.code);

  ListingSelect(IndexOfAddress(printsText));
  ScriptAnswer("$0018:string");
  EnterArgumentRule(desktop);
  ScriptAnswer("8:bytes");
  EnterArgumentRule(desktop);
  ScriptAnswer("8:byte");
  EnterArgumentRule(desktop);
  ASSERT_EQ(Headless().boxes.size(), 3u);
  EXPECT_EQ(Headless().boxes[0].title, "Call arguments");
  EXPECT_EQ(Headless().boxes[0].proposed, "$0018:");
  EXPECT_EQ(Headless().messages, (Messages{{"Call arguments", "Wrong rule! The routine, a colon, then byte, word, bytes:COUNT (1 to 256) or string: $0018:string"}}));
  EXPECT_EQ(session.argumentRules, (std::vector<CallArguments>{{0x18, ArgumentKind::String},
                                                       {0x08, ArgumentKind::Bytes}}));
  TraceListing(desktop);
  EXPECT_EQ(ListedAsCode(ListingLines(), rom.origin, rom.End()), rom.code);
  EXPECT_EQ(LineAt(printsText), "0082 RST L0018");

  ClearMarks(session);
  EXPECT_TRUE(session.argumentRules.empty());
}

// The texts the trace finds go into an exported source as DEFM, until Clear marks.
TEST_F(TraceTest, ExportWritesTheTextsOfTheLastTraceAsDefm) {
  LoadTestProgram("game.asm");
  TraceListing(desktop);
  const std::string path = (folder / "game").string();
  ScriptAnswer(path);
  ExportSourceFile(desktop);
  EXPECT_NE(ReadWholeFile(path + ".asm").find("        DEFM \"THE TOWER\",$00\r\n"), std::string::npos)
      << ReadWholeFile(path + ".asm");
  ClearMarks(session);
  EXPECT_TRUE(session.tracedTexts.none());
}

// Escape down at the first check, or halfway through the checks a whole trace makes, stops it:
// the marks, texts and listing stay as they were before it.
TEST_F(TraceTest, EscapeStopsATraceAndNothingChanges) {
  LoadTestProgram("game.asm");
  TraceListing(desktop);
  // The listing that follows the trace asks once after each line.
  const int64_t checksOfATrace = Headless().escapeChecks - ListingCount();
  ASSERT_GT(checksOfATrace, 10);
  ClearMarks(session);
  RebuildListing(desktop);
  const MarkMap untraced = session.image.marks;
  const std::vector<std::string> lines = ListingLines();
  for (int64_t fromCheck : {int64_t{0}, checksOfATrace / 2}) {
    SCOPED_TRACE(fromCheck);
    Headless().escapeChecks = 0;
    Headless().escapeDownFromCheck = fromCheck;
    TraceListing(desktop);
    EXPECT_EQ(Headless().escapeChecks, fromCheck + 1) << "the trace stops at the first Escape";
    EXPECT_EQ(session.image.marks, untraced);
    EXPECT_TRUE(session.tracedTexts.none());
    EXPECT_EQ(ListingLines(), lines);
  }
  Headless().escapeDownFromCheck = -1;
  TraceListing(desktop);
  EXPECT_NE(session.image.marks, untraced);
  EXPECT_TRUE(session.tracedTexts.any());
}

TEST_F(TraceTest, DoesNothingBeforeAFileIsLoaded) {
  ShowLines({"0000 NOP;note"}, 0);
  session.image.marks[0] = MarkByte;
  TraceListing(desktop);
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0000 NOP;note"});
  EXPECT_EQ(session.image.marks[0], MarkByte);
}

}  // namespace

namespace {

// Each line listed by Trace code tells, as its tip, the region of the trace's report that holds
// it; until the next listing, which may show marks the trace did not make.
TEST_F(TraceTest, EveryLineTellsWhyTheTraceDecidedWhatItDidUntilTheNextListing) {
  const AssembledProgram program = Load(R"asm(
        org $8000
start:  ld hl,message
        call print
        ret
message:
        db "Hi",0
print:  ld a,(hl)
        ret
)asm");
  EXPECT_EQ(ListingTip(0), "");
  TraceListing(desktop);
  const auto tipAt = [&](uint16_t address) { return ListingTip(IndexOfAddress(address)); };
  EXPECT_EQ(tipAt(program.Label("start")), "$8000-$8006: code, the start of the range");
  EXPECT_EQ(tipAt(program.Label("message")),
            "$8007-$8009: data, reached by no path, its address loaded at $8000");
  EXPECT_EQ(tipAt(program.Label("print")), "$800A-$800B: code, reached from $8003 (CALL)");
  RebuildListing(desktop);
  EXPECT_EQ(ListingTip(IndexOfAddress(program.Label("print"))), "");
}

}  // namespace
