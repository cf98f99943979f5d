// "Label...", "Import symbols..." and "Export symbols...": the user's names of addresses, and
// the symbol files that carry them to and from assemblers.
#include "tests/common/assembled_program.h"
#include "workspace/symbol_file.h"
#include "workspace_fixture.h"

namespace {

using Message = std::pair<std::string, std::string>;

class LabelsTest : public WorkspaceTest {
 protected:
  void Label(int line, const std::string& answer) {
    ListingSelect(line);
    ScriptAnswer(answer);
    EnterLabel(desktop);
  }
};

TEST_F(LabelsTest, NamesTheSelectedLinesAddressUnlessTheNameIsWrongOrTaken) {
  struct Case {
    std::string answer;
    SymbolTable labels;
    std::vector<Message> messages;
  };
  const SymbolTable before = {{0x8000, {"START"}}};
  const Case cases[] = {
      {"LOOP", {{0x8000, {"START"}}, {0x8001, {"LOOP"}}}, {}},
      {"start", {{0x8000, {"START"}}, {0x8001, {"start"}}}, {}},  // the assemblers tell case
      {"", before, {}},                                           // a cancel
      {"1LOOP", before, {{"Label", "Wrong name! A name begins with a letter or \"_\"."}}},
      {"ld", before, {{"Label", "Wrong name! LD is a word of the assemblers."}}},
      {"my_l\xC3\xB6\xC3\xB6p", before,
       {{"Label", "Wrong name! A name holds only the letters A to Z, digits and \"_\"."}}},
      {"START", before, {{"Label", "START already names $8000!"}}},
  };
  for (const Case& test : cases) {
    ResetHeadless();
    ShowLines({"8000 NOP", "8001 NOP"}, -1);
    session.labels = before;
    Label(1, test.answer);
    EXPECT_EQ(session.labels, test.labels) << test.answer;
    EXPECT_EQ(Headless().messages, test.messages) << test.answer;
    ASSERT_EQ(Headless().boxes.size(), 1u);
    EXPECT_EQ(Headless().boxes[0].prompt, "Name of $8001:");
  }
}

// The box proposes the name references use, and a new one takes its place.
TEST_F(LabelsTest, RenamesTheFirstNameOfAnAddress) {
  ShowLines({"8000 NOP"}, -1);
  session.labels = {{0x8000, {"START", "ENTRY"}}};
  Label(0, "MAIN");
  EXPECT_EQ(Headless().boxes[0].proposed, "START");
  EXPECT_EQ(session.labels, (SymbolTable{{0x8000, {"MAIN", "ENTRY"}}}));
  Label(0, "MAIN");
  EXPECT_EQ(session.labels, (SymbolTable{{0x8000, {"MAIN", "ENTRY"}}}));
  EXPECT_TRUE(Headless().messages.empty());
}

// A name the address has already takes the place of its first and is not kept twice.
TEST_F(LabelsTest, AnotherNameOfTheAddressTakesThePlaceOfItsFirst) {
  ShowLines({"8000 NOP"}, -1);
  session.labels = {{0x8000, {"START", "ENTRY", "COLD"}}};
  Label(0, "COLD");
  EXPECT_EQ(session.labels, (SymbolTable{{0x8000, {"COLD", "ENTRY"}}}));
  EXPECT_TRUE(Headless().messages.empty());
}

// The symbols pasmo writes for a program of ours come in each at its address; a file with a
// wrong line changes nothing and says which line.
TEST_F(LabelsTest, ImportsWhatPasmoWritesAndRefusesAWrongFile) {
  fs::copy_file(fs::path(QUORVANE_TEST_PROGRAMS) / "rom.asm", folder / "rom.asm");
  const AssembledProgram rom = AssembleFile(folder / "rom.asm", folder);
  ASSERT_TRUE(rom.assembled) << rom.messages;
  session.labels = {{0x0000, {"COLD"}}};
  ScriptAnswer((folder / "rom.sym").string());
  ImportSymbolFile(desktop);
  EXPECT_EQ(Headless().messages,
            (Messages{{"Import symbols", "Read " + std::to_string(rom.labels.size()) +
                                             " names from " + (folder / "rom.sym").string() +
                                             "."}}));
  Headless().messages.clear();
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].kind, "open");
  EXPECT_EQ(Headless().boxes[0].patterns, "Symbol files (*.sym)|*.sym|All files (*.*)|*.*");
  EXPECT_EQ(session.labels.at(0x0000).front(), "COLD");
  for (const auto& [name, address] : rom.labels) {
    ASSERT_TRUE(session.labels.contains(address)) << name;
    EXPECT_NE(std::find(session.labels[address].begin(), session.labels[address].end(), name),
              session.labels[address].end())
        << name;
  }

  const SymbolTable imported = session.labels;
  const fs::path wrong = File("wrong.sym", "ONE EQU $0001\nTWO EQU $10000\n");
  ScriptAnswer(wrong.string());
  ImportSymbolFile(desktop);
  ASSERT_EQ(Headless().messages.size(), 1u);
  EXPECT_EQ(Headless().messages[0].first, "Import symbols");
  EXPECT_TRUE(Headless().messages[0].second.starts_with(wrong.string() + ": line 2: "))
      << Headless().messages[0].second;
  EXPECT_EQ(session.labels, imported);
}

// The names are those the export defines: the user's first, then its own "L" names.
TEST_F(LabelsTest, ExportsTheLabelsOfTheExport) {
  // $8000 CALL $8004 / $8003 RET / $8004 JR $8003
  session.start = 0x8000;
  DropImage(desktop, File("program.bin", "\xCD\x04\x80\xC9\x18\xFD").string());
  session.labels = {{0x8000, {"MAIN"}}, {0x8003, {"DONE"}}};

  ScriptAnswer((folder / "program").string());
  ExportSymbolFile(desktop);
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].title, "Please choose file to export symbols");
  EXPECT_TRUE(Headless().messages.empty());
  SymbolTable written;
  std::string error;
  ASSERT_TRUE(ReadSymbolText(ReadWholeFile(folder / "program.sym"), written, error)) << error;
  EXPECT_EQ(written, (SymbolTable{{0x8000, {"MAIN"}}, {0x8003, {"DONE"}}, {0x8004, {"L8004"}}}));

  ScriptAnswer((folder / "program").string());
  ExportSourceFile(desktop);
  const std::string source = ReadWholeFile(folder / "program.asm");
  EXPECT_NE(source.find("        JR DONE\r\n"), std::string::npos) << source;

  LoadImage(desktop, (folder / "missing.bin").string());
  ExportSymbolFile(desktop);
  EXPECT_EQ(Headless().messages, (std::vector<Message>{{"Export symbols", "Nothing to export!"}}));
}

}  // namespace
