// The work kept in the state folder through the real event loop: a moment behind each change,
// at once on every way of leaving, never for a session with nothing to lose, and brought back
// by Reopen last session as Save project would have kept it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "tests/common/files.h"
#include "workspace/project_file.h"
#include "workspace/recovery.h"
#include "workspace/workspace.h"

namespace {

constexpr int Save = 1, Comment = 2, Disassemble = 3, Quit = 4, NoBytes = 6, MarkByte = 104,
              GoTo = 100, Undo = 118, TraceCode = 120, EntryPoint = 121, CallArguments = 122,
              Label = 123, SaveProject = 130, OpenProject = 131, ImportFile = 135,
              Reopen = 136, HexPattern = 6;

// LD HL,msg; CALL $0009; RST $18 with a character and a zero after it; LD A,(HL); RET; a NOP;
// then "HELLO" and a zero at msg ($000C).
const std::string Program{"\x21\x0C\x00\xCD\x09\x00\xDF\x41\x00\x7E\xC9\x00HELLO\x00", 18};

using StateFiles = std::map<std::string, std::string>;
using Messages = std::vector<std::pair<std::string, std::string>>;
const std::string SessionFile(LastSessionName), ImageFile(LastImageName);

class RecoveryTest : public ShellTest {
 protected:
  fs::path ScriptOpenProgram() {
    const fs::path path = WriteFile("program.bin", Program);
    ScriptOpen(path);
    ScriptMenu(Disassemble);
    return path;
  }

  static void ScriptGoTo(const std::string& address) {
    ScriptMenu(GoTo);
    ScriptAnswer(address);
  }

  static void ScriptComment(const std::string& address, const std::string& text) {
    ScriptGoTo(address);
    ScriptMenu(Comment);
    ScriptAnswer(text);
  }

  // The project the state folder keeps.
  static Project KeptProject() {
    Project project;
    std::string error;
    EXPECT_TRUE(ReadProjectText(Headless().stateFiles[SessionFile], project, error)) << error;
    return project;
  }

  std::string Read(const std::string& name) const { return ReadWholeFile(folder / name); }
};

// Changes go to the state folder together once the user stops, not while they come; a leave
// writes what is still missing at once, and no more.
TEST_F(RecoveryTest, WorkIsKeptOnceTheUserStopsAndWhatIsMissingAsTheProgramEnds) {
  const fs::path program = ScriptOpenProgram();  // events 0 and 1
  ScriptComment("$0003", "first");                // 2, 3
  ScriptMenu(Label);                              // 4
  ScriptAnswer("call_it");
  ScriptIdle();                                   // 5: kept here
  ScriptEvent(EventKind::ListOther);              // 6
  ScriptIdle();                                   // 7: nothing to keep, no wait
  ScriptComment("$0000", "second");               // 8, 9
  ScriptIdle();                                   // 10: kept here
  ScriptMenu(Comment);                            // 11: the first command after it a change
  ScriptAnswer("third");
  ScriptIdle();                                   // 12: kept here
  ScriptMenu(Quit);                               // 13: nothing left to keep
  RunScript();

  const std::vector<std::pair<std::string, std::size_t>> writes = {
      {ImageFile, 6}, {SessionFile, 6}, {SessionFile, 11}, {SessionFile, 13}};
  EXPECT_EQ(Headless().stateWrites, writes);
  EXPECT_EQ(Headless().stateFiles[ImageFile], Program);
  const Project kept = KeptProject();
  EXPECT_EQ(kept.imagePath, program.string());
  EXPECT_EQ(kept.comments,
            (CommentMap{{0x0000, "third"}, {0x0003, "first"}}));
  EXPECT_EQ(kept.labels, (SymbolTable{{0x0003, {"call_it"}}}));
}

// Quit, the close box, a signal and Escape: the work is kept before the program ends, and the
// command queued behind the leave never runs.
TEST_F(RecoveryTest, EveryWayOfLeavingKeepsTheUnsavedWork) {
  const auto scriptWork = [this] {
    ScriptOpenProgram();
    ScriptComment("$0003", "kept");
  };
  // The Escape check of the loop that takes the last event of the script: counted in a run
  // without Escape.
  scriptWork();
  ScriptEvent(EventKind::Other);
  RunScript();
  const int64_t escapeCheck = Headless().escapeChecks - 2;

  const std::vector<std::pair<std::string, std::function<void()>>> ways = {
      {"Quit", [] { ScriptMenu(Quit); }},
      {"close box", [] { ScriptEvent(EventKind::CloseRequest); }},
      {"signal", [] { ScriptEvent(EventKind::Terminate); }},
      {"Escape", [&] {
         Headless().escapeDownFromCheck = escapeCheck;
         ScriptEvent(EventKind::Other);
       }},
  };
  for (const auto& [name, leave] : ways) {
    SCOPED_TRACE(name);
    ResetHeadless();
    scriptWork();
    leave();
    ScriptMenu(5);  // Starting address..., never shown
    RunScript();
    EXPECT_EQ(Headless().boxes.size(), 3u) << "open, go to, comment and nothing more";
    EXPECT_EQ(KeptProject().comments, (CommentMap{{0x0003, "kept"}}));
    EXPECT_EQ(Headless().stateFiles[ImageFile], Program);
  }
}

// Each kind of work alone is work to keep.
TEST_F(RecoveryTest, EachKindOfWorkAloneIsKept) {
  constexpr int PopupMarkByte = 10, MarkText = 124, ImportSymbols = 133;
  const fs::path symbols = WriteFile("names.sym", "start EQU $0000\n");
  const std::vector<std::pair<std::string, std::function<void()>>> kinds = {
      {"a mark", [] { ScriptMenu(PopupMarkByte); }},
      {"a text", [] { ScriptMenu(MarkText); }},
      {"an entry point", [] { ScriptMenu(EntryPoint); }},
      {"an argument rule", [] {
         ScriptMenu(CallArguments);
         ScriptAnswer("$18:string");
       }},
      {"a label", [] {
         ScriptMenu(Label);
         ScriptAnswer("start");
       }},
      {"names imported", [&] {
         ScriptMenu(ImportSymbols);
         ScriptAnswer(symbols.string());
       }},
      {"a comment", [] {
         ScriptMenu(Comment);
         ScriptAnswer("a comment");
       }},
      {"a trace", [] { ScriptMenu(TraceCode); }},
  };
  for (const auto& [kind, work] : kinds) {
    SCOPED_TRACE(kind);
    ResetHeadless();
    ScriptOpenProgram();
    ScriptGoTo("$000B");
    work();
    RunScript();
    EXPECT_TRUE(Headless().stateFiles.contains(SessionFile));
  }
}

// The copy of the image follows the image: work carried over to another file keeps its bytes.
TEST_F(RecoveryTest, WorkCarriedOverToAnotherFileKeepsThatFile) {
  ScriptOpenProgram();
  ScriptComment("$0003", "carried over");
  ScriptIdle();
  const fs::path other = WriteFile("other.bin", "\xC9");
  ScriptOpen(other);
  RunScript();
  EXPECT_EQ(Headless().stateFiles[ImageFile], "\xC9");
  EXPECT_EQ(KeptProject().imagePath, other.string());
  EXPECT_EQ(KeptProject().comments, (CommentMap{{0x0003, "carried over"}}));
}

// A session with nothing to lose leaves the state folder as it found it, or takes back what it
// wrote there itself; a copy an earlier run left stays for a later Reopen last session.
TEST_F(RecoveryTest, ALeaveWithNothingUnsavedKeepsNothing) {
  const StateFiles earlier = {{SessionFile, "an earlier run's"}, {ImageFile, "its image"}};
  struct Case {
    std::string name;
    StateFiles before;
    std::function<void()> script;
    StateFiles after;
  };
  const std::vector<Case> cases = {
      {"the original commands on a file, listed and saved", {},
       [&] {
         ScriptOpenProgram();
         ScriptMenu(NoBytes);
         ScriptMenu(Save);
         ScriptAnswer((folder / "listing.asm").string());
       },
       {}},
      {"an earlier run's copy, under a session without work", earlier,
       [&] { ScriptOpenProgram(); }, earlier},
      {"work kept, then saved as a project", earlier,
       [&] {
         ScriptOpenProgram();
         ScriptComment("$0003", "saved");
         ScriptIdle();
         ScriptMenu(SaveProject);
         ScriptAnswer((folder / "saved.qvp").string());
       },
       {}},
      {"an empty project saved, then a copy of its file opened", {},
       [&] {
         ScriptOpenProgram();
         ScriptMenu(SaveProject);
         ScriptAnswer((folder / "empty.qvp").string());
         ScriptOpen(WriteFile("copy.bin", Program));
       },
       {}},
      {"work kept, then undone", {},
       [&] {
         ScriptOpenProgram();
         ScriptComment("$0003", "undone");
         ScriptIdle();
         ScriptMenu(Undo);
       },
       {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ResetHeadless();
    Headless().stateFiles = test.before;
    test.script();
    RunScript();
    EXPECT_EQ(Headless().stateFiles, test.after);
  }

  // A project opened and left as it was has nothing unsaved either.
  ResetHeadless();
  ScriptOpen(folder / "program.bin");
  ScriptMenu(OpenProject);
  ScriptAnswer((folder / "saved.qvp").string());
  RunScript();
  EXPECT_EQ(ListingLine(1), "0003    CD 09 00   CALL $0009;saved");
  EXPECT_TRUE(Headless().stateFiles.empty());
  EXPECT_TRUE(Headless().stateWrites.empty());
}

// The work of a run that ended without saving, reopened in the next run from the state folder
// alone (the image's file is gone by then): Save project writes what it would have written in
// the first run, byte for byte, and Save lists the same.
TEST_F(RecoveryTest, ReopenLastSessionBringsBackWhatSaveProjectWouldHaveWritten) {
  const std::string hex = ":02800000AFC906\r\n:03800200CD00802E\r\n:00000001FF\r\n";
  struct Case {
    std::string name;
    std::function<fs::path()> load;
    std::string named, commented;  // addresses
    Messages messages;  // of the load, in either run
  };
  const Messages endOfMemory = {{"Load file", "End of memory"}};
  const std::vector<Case> cases = {
      {"raw",
       [&] {
         ScriptStartAddress("$0100");
         ScriptMenu(NoBytes);
         return ScriptOpenProgram();
       },
       "$0103", "$010B", {}},
      {"hex",
       [&] {
         const fs::path path = WriteFile("program.hex", hex);
         ScriptMenu(ImportFile);
         ScriptAnswer(path.string(), HexPattern);
         return path;
       },
       "$8002", "$8000", {{"Import file", "Read as hex: the format chosen."}}},
      {"raw, more than memory holds",  // the copy holds what was read: the first 16 bytes
       [&] {
         ScriptStartAddress("$FFF0");
         return ScriptOpenProgram();
       },
       "$FFF3", "$FFFB", endOfMemory},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ResetHeadless();
    const fs::path image = test.load();
    ScriptMenu(CallArguments);
    ScriptAnswer("$18:string");
    ScriptMenu(TraceCode);
    ScriptGoTo(test.named);
    ScriptMenu(Label);
    ScriptAnswer("routine");
    ScriptMenu(EntryPoint);
    const std::string& commented = test.commented;
    ScriptGoTo(commented);
    ScriptMenu(MarkByte);
    ScriptMenu(Disassemble);
    ScriptComment(commented, "a comment");
    ScriptMenu(Save);
    ScriptAnswer((folder / "first.asm").string());
    RunScript();
    EXPECT_EQ(Headless().messages, test.messages);
    ScriptAnswer((folder / "first.qvp").string());
    SaveProjectFile(desktop);  // what the first run would have saved

    const StateFiles kept = Headless().stateFiles;
    fs::remove(image);
    ResetHeadless();
    Headless().stateFiles = kept;
    ScriptMenu(Reopen);
    ScriptMenu(Save);
    ScriptAnswer((folder / "second.asm").string());
    ScriptMenu(SaveProject);
    ScriptAnswer((folder / "second.qvp").string());
    RunScript();

    EXPECT_EQ(Headless().messages, test.name == "hex" ? Messages{} : test.messages);
    const std::string project = Read("first.qvp");
    EXPECT_NE(project.find("label $"), std::string::npos) << project;
    EXPECT_NE(project.find("traced "), std::string::npos) << project;
    EXPECT_EQ(Read("second.qvp"), project);
    EXPECT_EQ(Read("second.asm"), Read("first.asm"));
    EXPECT_FALSE(Headless().memoryMap.empty()) << "the picture shows, as after Open project";
    EXPECT_TRUE(Headless().stateWrites.empty()) << "reopened as kept: nothing to write again";
    EXPECT_TRUE(Headless().stateFiles.empty()) << "saved: the copy is no longer needed";
  }
}

TEST_F(RecoveryTest, ReopenLastSessionSaysWhyItCannot) {
  const std::string header = "quorvane-project 1\nimage \"/gone/program.bin\"\nsize 18\nsha256 ";
  const std::string rest = "\nstart $0000\nlayout bytes-after-address\n";
  const std::string digest = "0000000000000000000000000000000000000000000000000000000000000000";
  struct Case {
    std::string name;
    StateFiles files;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"nothing kept", {}, "No session to reopen."},
      {"a session that cannot be read",
       {{SessionFile, "quorvane-project 2\n"}, {ImageFile, Program}},
       "The last session cannot be read: line 1: a project of version \"2\", which this "
       "program does not read"},
      {"an image copy of other bytes",
       {{SessionFile, header + digest + rest}, {ImageFile, Program}},
       "The copy of the last session's image is missing or is another's."},
      {"no image copy", {{SessionFile, header + digest + rest}},
       "The copy of the last session's image is missing or is another's."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ResetHeadless();
    ScriptOpenProgram();
    Headless().stateFiles = test.files;
    ScriptMenu(Reopen);
    RunScript();
    EXPECT_EQ(Headless().messages,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Reopen last session", test.message}}));
    EXPECT_EQ(session.load.path, (folder / "program.bin").string()) << "nothing changed";
    EXPECT_EQ(Headless().stateFiles, test.files);
  }
}

// Off at first; once chosen, every later run starts as the user left it.
TEST_F(RecoveryTest, TheResizableWindowIsRememberedForTheNextRuns) {
  constexpr int Resizable = 137;
  RunScript();
  EXPECT_FALSE(Headless().windowResizable);
  EXPECT_FALSE(Headless().checks.contains(Resizable));

  ResetHeadless();
  ScriptMenu(Resizable);
  RunScript();
  EXPECT_TRUE(Headless().windowResizable);
  EXPECT_TRUE(Headless().checks[Resizable]);

  for (const bool resizable : {true, false}) {
    const StateFiles kept = Headless().stateFiles;
    ResetHeadless();
    Headless().stateFiles = kept;
    if (!resizable) ScriptMenu(Resizable);
    RunScript();
    EXPECT_EQ(Headless().windowResizable, resizable);
    EXPECT_EQ(Headless().checks[Resizable], resizable);
    EXPECT_EQ(Headless().windowWidth, 640) << "the window opens at its size all the same";
  }
  const StateFiles kept = Headless().stateFiles;
  ResetHeadless();
  Headless().stateFiles = kept;
  RunScript();
  EXPECT_FALSE(Headless().windowResizable);
}

}  // namespace
