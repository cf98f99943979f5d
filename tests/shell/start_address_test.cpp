/*
 * Drives the Start Address box through the real event loop and checks what lands in session.start.
 * Texts are read as decimal, or as hexadecimal after $ or #. A rejected text shows one "Wrong
 * number!" box and keeps the earlier start. ResetHeadless before each case keeps earlier boxes and
 * messages out of the count.
 */
#include "shell_fixture.h"
#include "workspace/desktop.h"

namespace {

const std::pair<std::string, std::string> WrongNumber = {"Address", "Wrong number!"};

// Each text is typed into the box after "$8000" has set a start address, so a rejected text
// must leave 32768 in place.
TEST_F(ShellTest, StartAddressTexts) {
  struct Case {
    std::string typed;
    int32_t start;
    bool wrongNumber;
  };
  // Values past 32 bits wrap: "4294967296" (2^32) comes to 0, and "2147483648" (2^31) lands on the
  // lowest int32_t. A bare $ or # reads as 0, and an empty text keeps 32768 without a message.
  const Case cases[] = {
      {"256", 256, false},          {"$100", 256, false},
      {"#100", 256, false},         {"$0100", 256, false},
      {"#0100", 256, false},        {"$ff", 255, false},
      {"#FF", 255, false},          {"$aBc", 0xABC, false},
      {"$", 0, false},              {"#", 0, false},
      {"65536", 65536, false},      {"4294967296", 0, false},
      {"$100000000", 0, false},     {"2147483648", -2147483647 - 1, false},
      {"$80000000", -2147483647 - 1, false},
      {"$FFFFFFFF", 32768, false},  {"4294967295", 32768, false},
      {"", 32768, false},           {"1A", 32768, true},
      {"0x100", 32768, true},       {" 100", 32768, true},
      {"+100", 32768, true},        {"-5", 32768, true},
      {"$$10", 32768, true},        {"#G", 32768, true},
      {"12 ", 32768, true},
  };
  for (const Case& test : cases) {
    ResetHeadless();
    ScriptStartAddress("$8000");
    ScriptStartAddress(test.typed);
    RunScript();
    SCOPED_TRACE("typed \"" + test.typed + "\"");
    EXPECT_EQ(session.start, test.start);
    if (test.wrongNumber) {
      EXPECT_EQ(Headless().messages, std::vector{WrongNumber});
    } else {
      EXPECT_TRUE(Headless().messages.empty());
    }
  }
}

TEST_F(ShellTest, StartAddressBoxProposesTheCurrentValueInDecimal) {
  ScriptStartAddress("$8000");
  ScriptStartAddress("$80000000");
  ScriptMenu(5);  // no answer: cancelled
  RunScript();
  ASSERT_EQ(Headless().boxes.size(), 3u);
  for (const BoxRecord& box : Headless().boxes) {
    EXPECT_EQ(box.kind, "input");
    EXPECT_EQ(box.title, "Start Address");
    EXPECT_EQ(box.prompt, "Start from($-hex/dec):");
  }
  // Starting from 0, the proposals follow each accepted value as a signed decimal: 32768 after
  // "$8000", then -2147483648 after "$80000000".
  EXPECT_EQ(Headless().boxes[0].proposed, "0");
  EXPECT_EQ(Headless().boxes[1].proposed, "32768");
  EXPECT_EQ(Headless().boxes[2].proposed, "-2147483648");
  EXPECT_EQ(session.start, -2147483647 - 1);
}

// "1x2y" has two wrong characters, yet reading stops at the first: -1 comes back with exactly one
// message.
TEST(ParseStartAddress, ShowsOneMessageAtTheFirstWrongCharacter) {
  ResetHeadless();
  EXPECT_EQ(ParseStartAddress("1x2y"), -1);
  EXPECT_EQ(Headless().messages.size(), 1u);
}

}  // namespace
