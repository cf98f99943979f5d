#include <algorithm>
#include <functional>
#include <map>

#include "engine/memory_image.h"
#include "engine/listing_line.h"
#include "shell_fixture.h"
#include "tests/common/files.h"
#include "workspace/desktop.h"

namespace {

using Items = std::vector<std::pair<int, std::string>>;
using Checks = std::map<int, bool>;

const Checks OnlyByteAfterAddress = {{6, false}, {7, false}, {8, true}, {112, false},
                                     {116, true}, {125, false}, {132, false}};

const Items ToolsItems = {{100, "Go to address..."}, {101, "Find..."}, {102, "Find next"},
                          {-1, ""}, {103, "Mark as code"}, {104, "Mark as byte"},
                          {105, "Mark as word"}, {-1, ""}, {106, "Clear marks"},
                          {-1, ""}, {120, "Trace code"}, {121, "Entry point"},
                          {122, "Call arguments..."}, {123, "Label..."}, {-1, ""},
                          {130, "Save project..."}, {131, "Open project..."},
                          {132, "Keep comments when disassembling"}, {133, "Import symbols..."},
                          {134, "Export symbols..."}, {114, "Back"}, {115, "Forward"},
                          {116, "Show names"}, {117, "References..."}, {118, "Undo"},
                          {119, "Redo"}, {125, "Label data in exports"}, {124, "Mark as text"},
                          {135, "Import file..."},
                          {-1, ""}, {138, "Find bytes..."}, {136, "Reopen last session"},
                          {137, "Resizable window"},
                          {-1, ""}, {112, "Where-from comments"}, {110, "Export source..."}};

TEST_F(ShellTest, StartsWithWindowMenusEmptyListAndByteAfterAddressChecked) {
  // Leftovers of an earlier session in this process must not survive the start-up.
  session.start = 1234;
  session.format = FormatNoBytes;
  session.image.bytes[0x100] = 0xC3;
  session.image.marks[0x100] = MarkByte;
  desktop.lastFindText = "earlier";
  Headless().currentDirectory = "/home/user/roms";

  RunScript();

  EXPECT_EQ(Headless().windowTitle, "Quorvane 0.9a");
  EXPECT_EQ(Headless().windowWidth, 640);
  EXPECT_EQ(Headless().windowHeight, 480);
  EXPECT_EQ(ListingCount(), 0);
  EXPECT_EQ(ListingSelected(), -1);
  ASSERT_EQ(Headless().menuBar.size(), 3u);
  EXPECT_EQ(Headless().menuBar[0].title, "File");
  EXPECT_EQ(Headless().menuBar[0].items, (Items{{0, "Open..."}, {1, "Save..."},
                                                {3, "Disassemble"}, {2, "Comment..."},
                                                {-1, ""}, {4, "Quit"}}));
  EXPECT_EQ(Headless().menuBar[1].title, "Option");
  EXPECT_EQ(Headless().menuBar[1].items,
            (Items{{5, "Starting address..."}, {-1, ""}, {8, "Byte after address"},
                   {6, "No bytes"}, {7, "Byte as comments"}}));
  EXPECT_EQ(Headless().menuBar[2].title, "Tools");
  EXPECT_EQ(Headless().menuBar[2].items, ToolsItems);
  EXPECT_EQ(Headless().popupItems,
            (Items{{9, "Mark as code"}, {10, "Mark as byte"}, {11, "Mark as word"}}));
  EXPECT_EQ(Headless().checks, OnlyByteAfterAddress);
  EXPECT_EQ(session.format, FormatBytesAfterAddress);
  EXPECT_EQ(session.start, 0);
  EXPECT_EQ(session.load.result, LoadNone);
  EXPECT_EQ(desktop.lastDirectory, "/home/user/roms/");
  EXPECT_EQ(session.image.bytes[0x100], 0);
  EXPECT_EQ(session.image.marks[0x100], MarkCode);
  EXPECT_EQ(desktop.lastFindText, "");
  EXPECT_TRUE(Headless().messages.empty());
}

// The requesters' folder is the current one with one separator at its end, never two.
TEST_F(ShellTest, StartFolderEndsInOneSeparator) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/user/roms", "/home/user/roms/"},
      {"/home/user/roms/", "/home/user/roms/"},
      {"/", "/"},
  };
  for (const auto& [current, offered] : cases) {
    ResetHeadless();
    Headless().currentDirectory = current;
    RunScript();
    EXPECT_EQ(desktop.lastDirectory, offered) << "started in " << current;
  }
}

// Without a window the program did none of its work: it says so (main) and ends with status 1.
TEST_F(ShellTest, WindowThatCannotOpenEndsTheProgramWithStatusOne) {
  Headless().windowOpens = false;
  ScriptStartAddress("5");
  char name[] = "quorvane";
  char* argv[] = {name, nullptr};
  int argc = 1;
  EXPECT_EQ(RunProgram(argc, argv), ExitNoWindow);
  EXPECT_EQ(ExitNoWindow, 1);
  EXPECT_TRUE(Headless().menuBar.empty());
  EXPECT_TRUE(Headless().boxes.empty());
  EXPECT_TRUE(Headless().messages.empty());
}

TEST_F(ShellTest, FormatItemsMoveTheCheckMark) {
  struct Case {
    std::vector<int> chosen;
    LineFormat format;
  };
  const Case cases[] = {
      {{6}, FormatNoBytes},
      {{7}, FormatBytesAsComments},
      {{8}, FormatBytesAfterAddress},
      {{6, 6}, FormatNoBytes},
      {{7, 8}, FormatBytesAfterAddress},
  };
  for (const Case& test : cases) {
    ResetHeadless();
    for (int id : test.chosen) ScriptMenu(id);
    RunScript();
    EXPECT_EQ(session.format, test.format);
    const int checked = test.chosen.back();  // the item of the layout now in use
    const Checks expected = {{6, checked == 6}, {7, checked == 7}, {8, checked == 8},
                             {112, false}, {116, true}, {125, false}, {132, false}};
    EXPECT_EQ(Headless().checks, expected) << "after choosing " << test.chosen.back();
  }
}

TEST_F(ShellTest, NewFormatShowsOnlyInTheNextDisassembly) {
  ScriptOpen(WriteFile("ld.bin", "\x01\x34\x12"));
  ScriptMenu(3);
  ScriptMenu(6);
  RunScript();
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0000    01 34 12   LD BC,$1234"});

  ResetHeadless();
  ScriptOpen(folder / "ld.bin");
  ScriptMenu(6);
  ScriptMenu(3);
  ScriptMenu(3);  // a second run replaces the listing instead of adding to it
  RunScript();
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0000 LD BC,$1234"});
  EXPECT_EQ(ListingSelected(), 0);
}

// "Keep comments when disassembling" shows its state by its check mark; a project opened
// brings its layout, and the layout items show it.
TEST_F(ShellTest, KeepCommentsCheckAndTheLayoutOfAnOpenedProject) {
  ScriptOpen(WriteFile("ld.bin", "\x01\x34\x12"));
  ScriptMenu(6);
  ScriptMenu(3);
  ScriptMenu(132);
  ScriptMenu(130);
  ScriptAnswer((folder / "ld").string());
  RunScript();
  EXPECT_TRUE(Headless().checks[132]);
  EXPECT_TRUE(Headless().messages.empty());

  ResetHeadless();
  ScriptMenu(131);
  ScriptAnswer((folder / "ld.qvp").string());
  ScriptMenu(132);
  ScriptMenu(132);
  RunScript();
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0000 LD BC,$1234"});
  const Checks expected = {{6, true},    {7, false},  {8, false},   {112, false},
                           {116, true},  {125, false}, {132, false}};
  EXPECT_EQ(Headless().checks, expected);
}

TEST_F(ShellTest, DisassembleBeforeAnyLoadKeepsTheListing) {
  ListingAppend("0000 kept line ; with a comment");
  ScriptMenu(3);
  RunScript();
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0000 kept line ; with a comment"});
  EXPECT_TRUE(Headless().messages.empty());
}

TEST_F(ShellTest, DroppedFolderKeepsTheListing) {
  ScriptOpen(WriteFile("nop.bin", std::string(2, '\0')));
  ScriptMenu(3);
  ScriptDrop(folder.string());
  RunScript();
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"0000          00   NOP",
                                                      "0001          00   NOP"}));
}

// The listing runs from the start address to where the loaded bytes end.
TEST_F(ShellTest, DisassembleListsWhatTheLastLoadStored) {
  struct Case {
    std::string loadAt;
    std::size_t fileSize;
    std::string listFrom;  // the start address set after loading, before Disassemble
    int lines;
    std::string first, last;
  };
  const Case cases[] = {
      {"$8000", 2048, "$8000", 2048, "8000", "87FF"},
      {"0", 65536, "0", 65536, "0000", "FFFF"},
      {"0", 16, "8", 8, "0008", "000F"},
      {"0", 16, "16", 0, "", ""},
      {"0", 16, "65536", 0, "", ""},
      {"65536", 16, "65536", 0, "", ""},   // nothing stored: the range ends where it starts
      // A start of 65536 with the range's end above it lists nothing: read in 16 bits it
      // would be $0000 and list all of memory.
      {"65551", 16, "65536", 0, "", ""},
      // Past memory neither the start nor the end counts in 16 bits: that would list bytes
      // that no load put there.
      {"65551", 16, "65544", 0, "", ""},
      {"70000", 16, "$FFF0", 16, "FFF0", "FFFF"},
      {"0", 16, "2147483648", 0, "", ""},  // wraps to a negative start
      {"$FFF0", 64, "$FFF0", 16, "FFF0", "FFFF"},
  };
  for (const Case& test : cases) {
    ResetHeadless();
    ScriptStartAddress(test.loadAt);
    ScriptOpen(WriteFile("nops.bin", std::string(test.fileSize, '\0')));
    ScriptMenu(3);  // a first listing, which the second run must clear
    ScriptStartAddress(test.listFrom);
    ScriptMenu(3);
    RunScript();
    SCOPED_TRACE(test.loadAt + " " + std::to_string(test.fileSize) + " " + test.listFrom);
    ASSERT_EQ(ListingCount(), test.lines);
    if (test.lines == 0) continue;
    EXPECT_EQ(ListingLine(0).substr(0, 4), test.first);
    EXPECT_EQ(ListingLine(ListingCount() - 1).substr(0, 4), test.last);
    EXPECT_EQ(ListingSelected(), ListingCount() - 1);
  }
}

TEST_F(ShellTest, IdsOutsideTheMenusDoNothing) {
  for (int id : {-1, 12, 99, 107, 111}) ScriptMenu(id);
  ScriptStartAddress("7");  // the loop is still running afterwards
  RunScript();
  EXPECT_EQ(session.start, 7);
  EXPECT_EQ(Headless().boxes.size(), 1u);
  EXPECT_TRUE(Headless().messages.empty());
  EXPECT_EQ(Headless().checks, OnlyByteAfterAddress);
}

// Quit, the close box and Escape all end the loop at once: the command queued behind them
// never runs.
TEST_F(ShellTest, QuitCloseAndEscapeLeaveAtOnce) {
  const std::vector<std::function<void()>> ways = {
      [] { ScriptMenu(4); },
      [] { ScriptEvent(EventKind::CloseRequest); },
      [] {
        Headless().escapeDownFromCheck = 0;
        ScriptEvent(EventKind::Other);
      },
  };
  for (const auto& leave : ways) {
    ResetHeadless();
    leave();
    ScriptStartAddress("9");
    RunScript();
    EXPECT_TRUE(Headless().boxes.empty());
    EXPECT_EQ(session.start, 0);
  }
}

TEST_F(ShellTest, EscapeStopsTheRunAfterTheCurrentItemAndThenEndsTheProgram) {
  ScriptOpen(WriteFile("nops.bin", std::string(100, '\0')));
  ScriptMenu(3);
  ScriptStartAddress("9");
  // The loop tests Escape once per event (checks 0 and 1); the run tests it after each item.
  Headless().escapeDownFromCheck = 4;
  RunScript();
  EXPECT_EQ(ListingCount(), 3);
  EXPECT_EQ(Headless().boxes.size(), 1u);  // the open requester only
}

TEST_F(ShellTest, PopupOnlyWhileALineIsSelected) {
  ScriptEvent(EventKind::ListRightButtonReleased);
  ScriptOpen(WriteFile("nop.bin", std::string(4, '\0')));
  ScriptEvent(EventKind::ListRightButtonReleased);
  ScriptMenu(3);
  ScriptEvent(EventKind::ListOther);
  ScriptEvent(EventKind::ListRightButtonReleased);
  RunScript();
  EXPECT_EQ(Headless().popupsShown, 1);
  EXPECT_EQ(ListingSelected(), 3);
}

TEST_F(ShellTest, PopupCommandsMarkTheSelectedLine) {
  ScriptOpen(WriteFile("nop.bin", std::string(4, '\0')));
  ScriptMenu(3);
  ScriptMenu(10);  // the last line, $0003, is selected after the run
  ScriptMenu(3);
  RunScript();
  EXPECT_EQ(session.image.marks[3], MarkByte);
  EXPECT_EQ(ListingLine(3), "0003          00   DEFB $00");
}

// The menu key asks for the pop-up menu at the selected line, under the rule of the right click.
TEST_F(ShellTest, MenuKeyShowsThePopupBelowTheSelectedLine) {
  ScriptEvent(EventKind::ListMenuKey);
  ScriptOpen(WriteFile("nop.bin", std::string(4, '\0')));
  ScriptMenu(3);
  ScriptEvent(EventKind::ListMenuKey);
  RunScript();
  EXPECT_EQ(Headless().popupLines, std::vector<int>{3});
  EXPECT_EQ(Headless().popupsShown, 0);
}

// The marks of the "Tools" menu are those of the pop-up menu; "Clear marks" takes them all back.
TEST_F(ShellTest, ToolsMarksAndClearMarksShowAtTheNextDisassembly) {
  struct Case {
    int popupId, toolsId;
    std::string line;
  };
  const Case cases[] = {
      {9, 103, "0000          00   NOP"},
      {10, 104, "0000          00   DEFB $00"},
      {11, 105, "0000       00 00   DEFW $0000"},
  };
  for (const Case& test : cases) {
    for (const int id : {test.popupId, test.toolsId}) {
      ResetHeadless();
      session.image.marks.fill(MarkByte);  // marks left by another session, which start-up clears
      ScriptOpen(WriteFile("nops.bin", std::string(4, '\0')));
      ScriptMenu(3);
      ScriptStartAddress("0");
      ScriptMenu(100);
      ScriptAnswer("0");
      ScriptMenu(id);
      ScriptMenu(3);
      RunScript();
      ASSERT_GE(ListingCount(), 1);
      EXPECT_EQ(ListingLine(0), test.line) << "menu id " << id;
    }
  }

  ResetHeadless();
  ScriptOpen(folder / "nops.bin");
  ScriptMenu(3);
  ScriptMenu(104);  // the last line, $0003
  ScriptMenu(106);
  ScriptYesNo(true);
  ScriptMenu(3);
  RunScript();
  EXPECT_EQ(ListingLine(3), "0003          00   NOP");
  EXPECT_TRUE(std::all_of(session.image.marks.begin(), session.image.marks.end(),
                          [](uint8_t mark) { return mark == MarkCode; }));
}

// A mark of the Tools menu brings the memory map; a click there reaches the loop as an event and
// selects the line of its address.
TEST_F(ShellTest, ClickOnTheMemoryMapSelectsTheLineOfItsAddress) {
  ScriptOpen(WriteFile("nops.bin", std::string(16, '\0')));
  ScriptMenu(3);
  ScriptMenu(104);  // the last line, $000F
  ScriptMenu(3);
  ScriptMapClick(5);
  RunScript();
  EXPECT_TRUE(Headless().memoryMapCreated);
  ASSERT_EQ(Headless().memoryMap.size(), 0x10000u);
  EXPECT_EQ(Headless().memoryMap[0x0F], MapRole::UserMark);
  EXPECT_EQ(Headless().memoryMap[0x0E], MapRole::Code);
  EXPECT_EQ(ListingSelected(), 5);
}

// LD A,1; RET; bytes nothing calls that end in a jump out of the program, LD B,2; LD C,3;
// JR $7FC7; and a text.
const std::string UncalledRoutine =
    std::string("\x3E\x01\xC9\x06\x02\x0E\x03\x18\xBEHelper") + '\0';

TEST_F(ShellTest, TraceCodeListsWhatNoPathReachesAsDataUntilTheLineIsAnEntryPoint) {
  ScriptStartAddress("$8000");
  ScriptOpen(WriteFile("tool.bin", UncalledRoutine));
  ScriptMenu(120);
  RunScript();
  EXPECT_EQ(ListingLine(2), "8003          06   DEFB $06");
  EXPECT_EQ(ListingLine(ListingCount() - 1), "800F          00   DEFB $00");

  ResetHeadless();
  ScriptStartAddress("$8000");
  ScriptOpen(folder / "tool.bin");
  ScriptMenu(120);
  ScriptMenu(100);
  ScriptAnswer("$8003");
  ScriptMenu(121);
  ScriptMenu(120);
  RunScript();
  EXPECT_EQ(ListingLine(2), "8003       06 02   LD B,$02");
  EXPECT_EQ(ListingLine(5), "8009          48   DEFB $48;H");
}

TEST_F(ShellTest, GoToAndFindSelectLinesOfTheListing) {
  ScriptOpen(WriteFile("program.bin", "\x3E\x01\x47\x3E\x02\xC9"));  // LD A,1; LD B,A; LD A,2; RET
  ScriptMenu(3);
  ScriptMenu(100);
  ScriptAnswer("$4");
  ScriptMenu(101);
  ScriptAnswer("ld a");
  RunScript();
  EXPECT_EQ(ListingSelected(), 0) << "from $0003 LD A,$02 on to the next LD A, round the top";

  ResetHeadless();
  ScriptOpen(folder / "program.bin");
  ScriptMenu(3);
  ScriptMenu(102);  // nothing looked for yet in this session: asks
  ScriptAnswer("ld a");
  ScriptMenu(102);
  RunScript();
  EXPECT_EQ(ListingSelected(), 2);
}

// Export needs no Disassemble first: it lists what was loaded, for the assembler whose entry is
// chosen in the requester.
TEST_F(ShellTest, ExportSourceFromTheToolsMenu) {
  ScriptOpen(WriteFile("program.bin", "\xCB\x30\xC9"));  // SLL B; RET
  ScriptMenu(110);
  ScriptAnswer((folder / "program").string(), 1);
  RunScript();
  const std::string source = ReadWholeFile(folder / "program.z80");
  EXPECT_EQ(source, "        ORG $0000\r\n        SLI B\r\n        RET\r\n");
  EXPECT_TRUE(Headless().messages.empty());
}

// "Label data in exports" labels what loads name, as the batch tool's --labels data does; a
// second choice takes it back.
TEST_F(ShellTest, LabelDataInExportsSwitchesTheLabelsOfLoads) {
  const fs::path image = WriteFile("load.bin", std::string("\x21\x03\x00\xC9", 4));
  for (const bool data : {true, false}) {
    ResetHeadless();
    ScriptOpen(image);
    ScriptMenu(125);
    if (!data) ScriptMenu(125);
    ScriptMenu(110);
    ScriptAnswer((folder / "load").string());
    RunScript();
    const std::string source = ReadWholeFile(folder / "load.asm");
    const std::string labelled = "        ORG $0000\r\n        LD HL,L0003\r\nL0003:\r\n        RET\r\n";
    const std::string plain = "        ORG $0000\r\n        LD HL,$0003\r\n        RET\r\n";
    EXPECT_EQ(source, data ? labelled : plain);
    EXPECT_EQ(Headless().checks[125], data);
    EXPECT_TRUE(Headless().messages.empty());
  }
}

// Import file lists at once where the format says, whatever the start address; Open stays raw.
TEST_F(ShellTest, ImportFileFromTheToolsMenuListsAtOnce) {
  const fs::path program = WriteFile("hello.com", "\x0E\x09\xC9");  // LD C,9; RET
  ScriptStartAddress("$8000");
  ScriptMenu(135);
  ScriptAnswer(program.string(), 2);  // CP/M program
  RunScript();
  EXPECT_EQ(Headless().messages, (std::vector<std::pair<std::string, std::string>>{
                                     {"Import file", "Read as com: the format chosen."}}));
  EXPECT_EQ(ListingLines(),
            (std::vector<std::string>{"0100       0E 09   LD C,$09", "0102          C9   RET"}));

  ResetHeadless();
  ScriptOpen(program);
  ScriptMenu(3);
  RunScript();
  EXPECT_EQ(ListingLine(0), "0000       0E 09   LD C,$09");
}

}  // namespace

namespace {

// A HEX file with nothing but its end record loads nothing: Import file says so and leaves the
// work as it was, its comments and the steps to undo them with it.
TEST_F(ShellTest, ImportFileOfAHexFileWithoutDataChangesNothing) {
  const fs::path program = WriteFile("program.bin", "\x3E\x01\xC9");  // LD A,1; RET
  const fs::path empty = WriteFile("empty.hex", ":00000001FF\r\n");
  for (const int pattern : {6, 7}) {  // Intel HEX, and the content deciding
    SCOPED_TRACE(pattern);
    ResetHeadless();
    ScriptOpen(program);
    ScriptMenu(3);
    ScriptMenu(100);
    ScriptAnswer("$0002");
    ScriptMenu(2);
    ScriptAnswer("back to the caller");
    ScriptMenu(1);
    ScriptAnswer((folder / "before.asm").string());
    ScriptMenu(135);
    ScriptAnswer(empty.string(), pattern);
    ScriptMenu(1);
    ScriptAnswer((folder / "after.asm").string());
    ScriptMenu(118);  // Undo: the comment
    ScriptMenu(1);
    ScriptAnswer((folder / "undone.asm").string());
    RunScript();
    ASSERT_EQ(Headless().messages.size(), 1u);
    EXPECT_EQ(Headless().messages[0].first, "Import file");
    EXPECT_EQ(Headless().messages[0].second,
              empty.string() + ": the HEX file holds no data records to load");
    const std::string before = ReadWholeFile(folder / "before.asm");
    EXPECT_NE(before.find("back to the caller"), std::string::npos) << before;
    EXPECT_EQ(ReadWholeFile(folder / "after.asm"), before);
    const std::string undone = ReadWholeFile(folder / "undone.asm");
    EXPECT_EQ(undone.find("back to the caller"), std::string::npos) << undone;
    EXPECT_NE(undone.find("RET"), std::string::npos) << undone;
  }
}

}  // namespace
