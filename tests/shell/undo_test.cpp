// Undo and Redo through the real event loop: every command that changes the user's work is
// taken back and done again, and what the window shows and a project keeps is compared.
#include <functional>
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "tests/common/files.h"
#include "workspace/desktop.h"

namespace {

constexpr int Comment = 2, Disassemble = 3, GoTo = 100, MarkByte = 104, 
              ClearMarks = 106, TraceCode = 120, EntryPoint = 121, CallArguments = 122,
              Label = 123, SaveProject = 130, OpenProject = 131, ImportSymbols = 133,
              MarkText = 124, Undo = 118, Redo = 119, Save = 1;

// LD HL,msg; CALL $0009; RST $18 with a character and a zero after it; LD A,(HL); RET; a NOP;
// then "HELLO" and a zero at msg ($000C).
const std::string Program{"\x21\x0C\x00\xCD\x09\x00\xDF\x41\x00\x7E\xC9\x00HELLO\x00", 18};

class UndoTest : public ShellTest {
 protected:
  // The program listed with a byte mark at $000B, a label at $0000 and a comment at $0003,
  // whose line is selected.
  void ScriptWorkOnProgram() {
    ScriptOpen(WriteFile("program.bin", Program));
    ScriptMenu(Disassemble);
    ScriptGoTo("$000B");
    ScriptMenu(MarkByte);
    ScriptGoTo("$0000");
    ScriptMenu(Label);
    ScriptAnswer("start");
    ScriptMenu(Disassemble);
    ScriptGoTo("$0003");
    ScriptMenu(Comment);
    ScriptAnswer("the work");
  }

  static void ScriptGoTo(const std::string& address) {
    ScriptMenu(GoTo);
    ScriptAnswer(address);
  }

  // The listing as Save writes it and the user's work as a project keeps it, under name.
  void ScriptSnapshot(const std::string& name) {
    ScriptMenu(Save);
    ScriptAnswer((folder / (name + ".asm")).string());
    ScriptMenu(SaveProject);
    ScriptAnswer((folder / (name + ".qvp")).string());
  }

  std::string Listing(const std::string& name) { return Read(name + ".asm"); }
  std::string Project(const std::string& name) { return Read(name + ".qvp"); }

  std::string Read(const std::string& file) { return ReadWholeFile(folder / file); }

  uint16_t SelectedAddress() const { return desktop.rows.at(ListingSelected()).address; }
};

struct UndoCase {
  const char* name;
  std::function<void(const fs::path& folder)> change;  // queues the command with its answers
  bool listsAtOnce;  // the command shows its change at once; the others on the next listing
};

void Menu(int id) { ScriptMenu(id); }
void MenuAnswered(int id, const std::string& answer) {
  ScriptMenu(id);
  ScriptAnswer(answer);
}

const UndoCase UndoCases[] = {
    {"mark", [](const fs::path&) { Menu(MarkByte); }, false},
    {"text", [](const fs::path&) { Menu(MarkText); }, false},
    {"comment", [](const fs::path&) { MenuAnswered(Comment, "changed"); }, true},
    {"label", [](const fs::path&) { MenuAnswered(Label, "print"); }, true},
    {"label taken away by an empty name",
     [](const fs::path&) {
       MenuAnswered(GoTo, "$0000");
       MenuAnswered(Label, "");
     },
     true},
    {"entry point", [](const fs::path&) { Menu(EntryPoint); }, false},
    {"argument rule", [](const fs::path&) { MenuAnswered(CallArguments, "$18:string"); }, false},
    {"trace", [](const fs::path&) { Menu(TraceCode); }, true},
    {"clear marks",
     [](const fs::path&) {
       Menu(ClearMarks);
       ScriptYesNo(true);
     },
     false},
    {"import symbols",
     [](const fs::path& folder) {
       std::ofstream(folder / "names.sym") << "msg EQU $000C\nstart EQU $0009\n";
       MenuAnswered(ImportSymbols, (folder / "names.sym").string());
     },
     true},
    {"disassemble dropping the comments", [](const fs::path&) { Menu(Disassemble); }, true},
};

TEST_F(UndoTest, EveryChangeIsUndoneAndRedone) {
  for (const UndoCase& test : UndoCases) {
    SCOPED_TRACE(test.name);
    ResetHeadless();
    ScriptWorkOnProgram();
    ScriptSnapshot("before");
    test.change(folder);
    ScriptSnapshot("after");
    ScriptMenu(Undo);
    ScriptSnapshot("undone");
    ScriptMenu(Redo);
    ScriptSnapshot("redone");
    RunScript();

    // Import symbols says how many names it read.
    EXPECT_LE(Headless().messages.size(), 1u);
    for (const auto& [title, text] : Headless().messages) EXPECT_EQ(title, "Import symbols");
    EXPECT_NE(Project("after"), Project("before"));
    EXPECT_EQ(Project("undone"), Project("before"));
    EXPECT_EQ(Project("redone"), Project("after"));
    EXPECT_EQ(Listing("undone"), Listing("before"));
    if (test.listsAtOnce) {
      EXPECT_NE(Listing("after"), Listing("before"));
      EXPECT_EQ(Listing("redone"), Listing("after"));
    }
  }
}

// A step whose command changed nothing (a mark the line had, a box cancelled) is passed over,
// and the line selected stays selected.
TEST_F(UndoTest, UndoGoesBackToTheLastRealChangeKeepingTheSelectedLine) {
  ScriptWorkOnProgram();
  ScriptGoTo("$0006");
  ScriptMenu(MarkByte);
  ScriptMenu(MarkByte);
  ScriptMenu(Label);
  ScriptCancel();
  ScriptMenu(Undo);
  ScriptSnapshot("undone");
  RunScript();

  EXPECT_EQ(session.image.marks[0x0006], MarkCode);
  EXPECT_FALSE(session.userMarked[0x0006]);
  EXPECT_NE(Listing("undone").find("RST"), std::string::npos);
  EXPECT_NE(Listing("undone").find("the work"), std::string::npos);
  EXPECT_EQ(SelectedAddress(), 0x0006);
}

// A new change leaves nothing to redo; with nothing left to undo, Undo does nothing.
TEST_F(UndoTest, RedoIsForgottenOnANewChangeAndUndoStopsAtTheStart) {
  ScriptWorkOnProgram();
  ScriptMenu(Comment);
  ScriptAnswer("second");
  ScriptMenu(Undo);
  ScriptMenu(Comment);
  ScriptAnswer("third");
  ScriptMenu(Redo);
  ScriptSnapshot("redone");
  for (int undo = 0; undo < 10; ++undo) ScriptMenu(Undo);
  RunScript();

  EXPECT_NE(Project("redone").find("third"), std::string::npos);
  EXPECT_EQ(Project("redone").find("second"), std::string::npos);
  EXPECT_TRUE(Headless().messages.empty());
  EXPECT_TRUE(session.comments.empty());
  EXPECT_FALSE(session.labels.contains(0));
  EXPECT_EQ(session.image.marks[0x000B], MarkCode);
}

// The oldest steps go past the depth: undoing all that is left reaches the state after them.
TEST_F(UndoTest, StepsOlderThanTheDepthAreForgotten) {
  ScriptWorkOnProgram();
  const int changes = static_cast<int>(UndoDepth) + 5;
  for (int change = 0; change < changes; ++change) {
    ScriptMenu(Comment);
    ScriptAnswer("c" + std::to_string(change));
  }
  for (int undo = 0; undo < changes; ++undo) ScriptMenu(Undo);
  RunScript();

  EXPECT_EQ(session.comments.at(0x0003), "c4");
}

// What was done to one image is not undone on the next.
TEST_F(UndoTest, LoadingAnImageOrAProjectForgetsTheSteps) {
  const std::function<void(const fs::path&)> loads[] = {
      [](const fs::path& folder) { ScriptOpen(folder / "program.bin"); },
      [](const fs::path& folder) { ScriptDrop((folder / "program.bin").string()); },
      [](const fs::path& folder) { MenuAnswered(OpenProject, (folder / "work.qvp").string()); },
  };
  for (const auto& load : loads) {
    ResetHeadless();
    ScriptWorkOnProgram();
    ScriptMenu(EntryPoint);
    MenuAnswered(SaveProject, (folder / "work.qvp").string());
    load(folder);
    ScriptMenu(Undo);
    RunScript();

    EXPECT_TRUE(Headless().messages.empty());
    EXPECT_EQ(session.entries, std::vector<uint16_t>{0x0003});
  }
}

}  // namespace
