// Find, Find bytes and the box of Import file, through the real event loop.
#include <functional>
#include <string>
#include <vector>

#include "shell_fixture.h"

namespace {

constexpr int Disassemble = 3, GoTo = 100, Find = 101, FindNext = 102, ImportFile = 135,
              FindBytes = 138;

using Messages = std::vector<std::pair<std::string, std::string>>;

// $8000 XOR  A   $8001 CALL $8000   $8004 LD A,$01   $8006 CALL $8004   $8009 RET
const std::string Program{"\xAF\xCD\x00\x80\x3E\x01\xCD\x04\x80\xC9", 10};

class SearchTest : public ShellTest {
 protected:
  void ScriptProgramListed() {
    ScriptStartAddress("$8000");
    ScriptOpen(WriteFile("program.bin", Program));
    ScriptMenu(Disassemble);
  }

  static void ScriptAsk(int menu, const std::string& answer) {
    ScriptMenu(menu);
    ScriptAnswer(answer);
  }

  uint16_t SelectedAddress() const { return desktop.rows.at(ListingSelected()).address; }
};

// The listing pads XOR to five characters: a space typed stands for the run of them, and two
// spaces typed need two or more.
TEST_F(SearchTest, ASpaceTypedFindsARunOfSpaces) {
  struct Case {
    std::string text;
    bool found;
  };
  const std::vector<Case> cases = {
      {"xor a", true}, {"XOR  A", true}, {"xor   a", false}, {"xora", false}, {"ld a,", true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    ResetHeadless();
    ScriptProgramListed();
    ScriptAsk(Find, test.text);
    RunScript();
    ASSERT_EQ(ListingLine(0), "8000          AF   XOR  A");
    EXPECT_EQ(SelectedAddress(), test.found ? (test.text == "ld a," ? 0x8004 : 0x8000) : 0x8009);
    EXPECT_EQ(Headless().messages,
              test.found ? Messages{} : (Messages{{"Find", "Not found!"}}));
  }
}

// From the selected line's address on, round from the top; a match runs to the last loaded
// byte and no further.
TEST_F(SearchTest, FindBytesSelectsTheLineOfTheFirstByteOfTheNextMatch) {
  struct Case {
    const char* from;
    const char* pattern;
    int found;  // the address of the line selected, -1 when nothing was found
    const char* message;
  };
  const Case cases[] = {
      {"$8000", "CD 04 80", 0x8006, ""},
      {"$8000", "cd ?? 80", 0x8001, ""},   // from the selected line's address itself
      {"$8004", "CD ? 80", 0x8006, ""},
      {"$8004", "?? ??", 0x8004, ""},
      {"$8000", "C9", 0x8009, ""},         // the last byte
      {"$8000", "80 C9", 0x8006, ""},      // a match starting inside a line
      {"$8000", "C9 00", -1, "Not found!"},  // past the last byte
      {"$8004", "AF CD", 0x8000, ""},      // round from the top
      {"$8000", "ED", -1, "Not found!"},
      {"$8000", "CD 4", -1,
       "Wrong pattern! \"4\" is neither two hexadecimal digits nor ?? (as in CD ?? 00)"},
      {"$8000", "CD04", -1,
       "Wrong pattern! \"CD04\" is neither two hexadecimal digits nor ?? (as in CD ?? 00)"},
      {"$8000", "CD ??? 80", -1,
       "Wrong pattern! \"???\" is neither two hexadecimal digits nor ?? (as in CD ?? 00)"},
      {"$8000", "G0", -1,
       "Wrong pattern! \"G0\" is neither two hexadecimal digits nor ?? (as in CD ?? 00)"},
      {"$8000", "   ", -1, "Wrong pattern! No byte to look for (as in CD ?? 00)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.pattern);
    ResetHeadless();
    ScriptProgramListed();
    ScriptAsk(GoTo, test.from);
    ScriptAsk(FindBytes, test.pattern);
    RunScript();
    const std::string message = test.message;
    EXPECT_EQ(SelectedAddress(), test.found >= 0 ? test.found : std::stoi(test.from + 1, 0, 16));
    EXPECT_EQ(Headless().messages,
              message.empty() ? Messages{} : (Messages{{"Find bytes", message}}));
  }
}

// Find next goes on from behind the last match, within its line too, and round; once the user
// has moved, from the line selected; after a Find it looks for the text again.
TEST_F(SearchTest, FindNextGoesOnWithTheLastSearch) {
  struct Case {
    std::string name;
    std::function<void()> then;  // after Find bytes from $8000
    std::string pattern;
    uint16_t selected;
  };
  const auto next = [](int presses) {
    return [presses] {
      for (int press = 0; press < presses; ++press) ScriptMenu(FindNext);
    };
  };
  const std::vector<Case> cases = {
      {"found", next(0), "80", 0x8001},  // $8003
      {"again", next(1), "80", 0x8006},  // $8008
      {"round", next(2), "80", 0x8001},
      {"in the same line", next(2), "?? ??", 0x8001},  // $8000, $8001, $8002
      {"from where the user went", [] {
         ScriptAsk(GoTo, "$8009");
         ScriptMenu(FindNext);
       }, "CD", 0x8001},
      {"the text after a Find", [] {
         ScriptAsk(Find, "call");  // $8006
         ScriptMenu(FindNext);
       }, "80", 0x8001},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ResetHeadless();
    ScriptProgramListed();
    ScriptAsk(GoTo, "$8000");
    ScriptAsk(FindBytes, test.pattern);
    test.then();
    RunScript();
    EXPECT_EQ(SelectedAddress(), test.selected);
    EXPECT_TRUE(Headless().messages.empty());
  }
}

// The box says which reader read the file, and why, with what the reader noted.
TEST_F(SearchTest, ImportFileSaysWhatItRead) {
  const fs::path hex = WriteFile("program.hex",
                                 ":02800000AFC906\r\n:00000001FF\r\njunk\r\nmore junk\r\n");
  struct Case {
    int pattern;
    std::string box;
  };
  const std::vector<Case> cases = {
      {7, "Read as hex: the text is Intel HEX records.\n"
          "Note: 2 lines after the end record (line 2) are ignored"},
      {6, "Read as hex: the format chosen.\n"
          "Note: 2 lines after the end record (line 2) are ignored"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.pattern);
    ResetHeadless();
    ScriptMenu(ImportFile);
    ScriptAnswer(hex.string(), test.pattern);
    RunScript();
    EXPECT_EQ(ListingLine(0), "8000          AF   XOR  A");
    EXPECT_EQ(Headless().messages, (Messages{{"Import file", test.box}}));
  }
}

}  // namespace
