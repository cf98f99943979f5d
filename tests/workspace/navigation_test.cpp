#include "tests/workspace/workspace_fixture.h"

namespace {

class NavigationTest : public WorkspaceTest {
 protected:
  // $8000 LD HL,$8000   $8003 LD A,$41   $8005 LD (HL),A   $8006 JP $8000; the bytes end at $8009.
  void DropProgram() {
    session.start = 0x8000;
    DropImage(desktop, File("program.bin", std::string("\x21\x00\x80\x3E\x41\x77\xC3\x00\x80", 9)).string());
    ASSERT_EQ(ListingCount(), 4);
  }
};

struct GoToCase {
  const char* answer;
  int line;               // the selected line afterwards
  const char* message;    // the text of the one message box, or "" for none
};

void PrintTo(const GoToCase& goTo, std::ostream* out) { *out << '"' << goTo.answer << '"'; }

class GoToTable : public NavigationTest, public ::testing::WithParamInterface<GoToCase> {};

TEST_P(GoToTable, SelectsTheLineThatHoldsTheAddress) {
  DropProgram();
  session.labels = {{0x8003, {"load_a"}}, {0x8004, {"inside"}}, {0x9000, {"far"}}};
  ScriptAnswer(GetParam().answer);
  GoToAddress(desktop);

  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].title, "Go to address");
  EXPECT_EQ(Headless().boxes[0].prompt, "Go to($-hex/dec):");
  EXPECT_EQ(Headless().boxes[0].proposed, "$8006") << "the selected line's address";
  EXPECT_EQ(ListingSelected(), GetParam().line);
  const std::string message = GetParam().message;
  EXPECT_EQ(Headless().messages,
            message.empty() ? Messages{} : (Messages{{"Address", message}}));
}

// After the drop the last line, 3, is selected; a failed entry leaves it so.
const GoToCase GoToCases[] = {
    {"$8000", 0, ""},
    {"#8003", 1, ""},
    {"$8004", 1, ""},     // inside LD A,$41
    {"32773", 2, ""},     // $8005 in decimal
    {"$8008", 3, ""},     // the last line holds the bytes up to the end of the load
    {"$8009", 3, "Not in the listing!"},
    {"$7FFF", 3, "Not in the listing!"},
    {"$18000", 3, "Not in the listing!"},  // above 16 bits, though its low bits are $8000
    {"$", 3, "Not in the listing!"},
    {"8000h", 3, "Wrong number!"},
    {"$80 00", 3, "Wrong number!"},
    {"load_a", 1, ""},    // a name stands for its address
    {"inside", 1, ""},
    {"LOAD_A", 3, "Wrong number!"},  // names are told apart by case, as the assemblers do
    {"far", 3, "Not in the listing!"},
    {"", 3, ""},          // cancelled
};

INSTANTIATE_TEST_SUITE_P(Entries, GoToTable, ::testing::ValuesIn(GoToCases));

TEST_F(NavigationTest, GoToOnAnEmptyListingSaysSoAndProposesNothing) {
  ScriptAnswer("0");
  GoToAddress(desktop);
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].proposed, "");
  EXPECT_EQ(Headless().messages, (Messages{{"Address", "Not in the listing!"}}));
  EXPECT_EQ(ListingSelected(), -1);
}

const std::vector<std::string> Lines = {
    "0000 LD A,$01", "0002 ld b,a", "0003 NOP;Loop here", "0004 LD A,B", "0005 RET",
};

struct FindCase {
  int selected;
  const char* text;
  int found;  // the selected line afterwards
  bool notFound;
};

void PrintTo(const FindCase& find, std::ostream* out) {
  *out << '"' << find.text << "\" from line " << find.selected;
}

class FindTable : public NavigationTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTable, SelectsTheNextLineHoldingTheTextInAnyCase) {
  ShowLines(Lines, GetParam().selected);
  session.labels = {{0x0004, {"copy_b", "Restore"}}};
  ScriptAnswer(GetParam().text);
  FindText(desktop);
  EXPECT_EQ(ListingSelected(), GetParam().found);
  EXPECT_EQ(Headless().messages,
            GetParam().notFound ? (Messages{{"Find", "Not found!"}}) : Messages{});
  EXPECT_EQ(ListingLines(), Lines);
}

const FindCase FindCases[] = {
    {0, "ld a", 3, false},     // the next line after the selected one
    {3, "ld a", 0, false},     // from the last match, round to the top
    {-1, "ld a", 0, false},    // nothing selected: from the first line
    {1, "LOOP", 2, false},     // in a comment, case ignored
    {1, "B,A", 1, false},      // only on the selected line: it stays selected
    {4, "0005", 4, false},
    {2, "$02", 2, true},
    {2, "ld  a", 2, true},
    {0, "copy", 3, false},     // a name of the line's address, not shown
    {0, "STORE", 3, false},    // any of its names, in any case
};

INSTANTIATE_TEST_SUITE_P(Texts, FindTable, ::testing::ValuesIn(FindCases));

TEST_F(NavigationTest, FindNextRepeatsTheLastTextAndFindProposesIt) {
  ShowLines(Lines, 0);
  FindNext(desktop);  // nothing looked for yet: asks, and a cancel changes nothing
  ScriptAnswer("ld a");
  FindText(desktop);
  FindNext(desktop);
  ASSERT_EQ(ListingSelected(), 0);
  FindNext(desktop);
  EXPECT_EQ(ListingSelected(), 3);

  ScriptAnswer("");
  FindText(desktop);
  EXPECT_EQ(ListingSelected(), 3);
  FindNext(desktop);
  EXPECT_EQ(ListingSelected(), 0) << "a cancelled Find keeps the text";

  ASSERT_EQ(Headless().boxes.size(), 3u);
  EXPECT_EQ(Headless().boxes[0].title, "Find");
  EXPECT_EQ(Headless().boxes[0].prompt, "Find text:");
  EXPECT_EQ(Headless().boxes[0].proposed, "");
  EXPECT_EQ(Headless().boxes[1].proposed, "");
  EXPECT_EQ(Headless().boxes[2].proposed, "ld a");
  EXPECT_TRUE(Headless().messages.empty());
}

TEST_F(NavigationTest, FindOnAnEmptyListingIsNotFound) {
  ScriptAnswer("NOP");
  FindText(desktop);
  EXPECT_EQ(Headless().messages, (Messages{{"Find", "Not found!"}}));
  EXPECT_EQ(ListingSelected(), -1);
}

}  // namespace

namespace {

// $8000 CALL $8008, $8003 LD HL,$800A, $8006 JR $8003, $8008 RET, $8009 NOP, $800A DEFW $8006
// (a word mark): Return on a line goes where its item points; Back and Forward retrace.
TEST_F(NavigationTest, FollowingLinesAndGoingBackAndForward) {
  session.start = 0x8000;
  session.image.marks[0x800A] = MarkWord;
  DropImage(desktop,
            File("calls.bin", std::string("\xCD\x08\x80\x21\x0A\x80\x18\xFB\xC9\x00\x06\x80", 12))
                .string());
  const auto selectedAddress = [] { return std::string(ListingLine(ListingSelected()), 0, 4); };
  ListingSelect(0);
  GoBack(desktop);  // nowhere to go back to yet
  EXPECT_EQ(selectedAddress(), "8000");
  FollowSelectedLine(desktop);  // CALL $8008
  EXPECT_EQ(selectedAddress(), "8008");
  FollowSelectedLine(desktop);  // RET names nothing: stays
  EXPECT_EQ(selectedAddress(), "8008");
  ListingSelect(5);
  FollowSelectedLine(desktop);  // DEFW $8006
  EXPECT_EQ(selectedAddress(), "8006");
  FollowSelectedLine(desktop);  // JR $8003
  EXPECT_EQ(selectedAddress(), "8003");
  FollowSelectedLine(desktop);  // LD HL,$800A
  EXPECT_EQ(selectedAddress(), "800A");
  GoBack(desktop);
  EXPECT_EQ(selectedAddress(), "8003");
  GoBack(desktop);
  EXPECT_EQ(selectedAddress(), "8006");
  GoForward(desktop);
  EXPECT_EQ(selectedAddress(), "8003");
  GoBack(desktop);
  GoBack(desktop);
  EXPECT_EQ(selectedAddress(), "800A");
  GoBack(desktop);
  EXPECT_EQ(selectedAddress(), "8000");
  GoForward(desktop);  // to where the user stood when leaving, not where the step landed
  EXPECT_EQ(selectedAddress(), "800A");
  FollowSelectedLine(desktop);  // a new step drops the way forward
  GoForward(desktop);
  EXPECT_EQ(selectedAddress(), "8006");
  EXPECT_TRUE(Headless().messages.empty());

  ListingSelect(0);
  session.image.bytes[0x8001] = 0x00;  // CALL $8000 is listed; a call out of the listing says so
  session.image.bytes[0x8002] = 0x90;
  FollowSelectedLine(desktop);
  EXPECT_EQ(Headless().messages, (Messages{{"Address", "Not in the listing!"}}));
  EXPECT_EQ(selectedAddress(), "8000");
}

}  // namespace
