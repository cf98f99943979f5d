/*
 * Checks the value readers by turning each one, whatever it returns, into a function from text to
 * one string, so a single table of reader, text and expected outcome covers them all. The Shown
 * overloads write each result type as text, and Outcome picks between that and the error. Of and
 * WithOption wrap readers that take one or two texts. ExpectOutcomes runs the cases in order and
 * names the text of any that fails. One test checks what each reader takes up to the edges of its
 * range; the other checks the words it refuses in.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/hex_text.h"
#include "workspace/value_text.h"

namespace {

// A read value as one text, so that readers of every type share one table: the value, or "! "
// and the error's message.
std::string Shown(uint16_t value) { return HexWord(value); }
// Signed and 64-bit values are written in decimal, so edge values such as -2147483648 and
// 18446744073709551615 can be compared as typed.
std::string Shown(int32_t value) { return std::to_string(value); }
std::string Shown(uint64_t value) { return std::to_string(value); }
std::string Shown(std::string_view name) { return std::string(name); }
// Rules are compared in ArgumentRuleText's form, which writes a one-byte rule as "byte":
// "8:bytes:1" is expected back as "$0008:byte".
std::string Shown(const CallArguments& rule) { return ArgumentRuleText(rule); }
// A range is written as both ends joined by "-": decimal "8000" read as one address is expected as
// "$1F40-$1F40", since 8000 is $1F40.
std::string Shown(const AddressRange& range) {
  return HexWord(range.first) + "-" + HexWord(range.last);
}
// The wrapped value is written in decimal, with the flag spelled out: "65536" is expected as
// "65536 above 16 bits".
std::string Shown(const AddressValue& address) {
  return std::to_string(address.wrapped) + (address.above16Bits ? " above 16 bits" : "");
}

// The read is tested as a boolean, so a failed read must hold an error() and a good one a value.
template <typename T>
std::string Outcome(const Read<T>& read) {
  return read ? Shown(*read) : "! " + read.error();
}

using Reader = std::function<std::string(std::string_view)>;

// Binds a reader that takes only the text.
template <typename T>
Reader Of(Read<T> (*read)(std::string_view)) {
  return [read](std::string_view text) { return Outcome(read(text)); };
}

// The option is kept as a view, so it must outlive the Reader; the literals passed here have
// static storage.
template <typename T>
Reader WithOption(Read<T> (*read)(std::string_view, std::string_view), std::string_view option) {
  return [read, option](std::string_view text) { return Outcome(read(text, option)); };
}

// The readers are built once, and each case points at one of them.
const Reader BoxAddress = Of(ReadBoxAddress);
const Reader BoxRule = Of(ReadBoxRule);
const Reader BoxLabel = Of(ReadBoxLabel);
const Reader StartOption = WithOption(ReadOptionAddress, "--start");
const Reader ByteOption = WithOption(ReadOptionRange, "--byte");
const Reader RstOption = WithOption(ReadOptionRule, "--rst");
const Reader ProjectAddress = Of(ReadProjectAddress);
const Reader ProjectRange = Of(ReadProjectRange);
const Reader ProjectStart = Of(ReadProjectStart);
const Reader ProjectSize = Of(ReadProjectSize);
const Reader ProjectRule = Of(ReadProjectRule);
const Reader ProjectLabel = Of(ReadProjectLabel);
const Reader SymbolName = Of(ReadSymbolName);
const Reader SymbolValue = WithOption(ReadSymbolValue, "far");

// A pointer lets the table name a reader without copying the std::function it holds.
struct Case {
  const Reader* reader;
  std::string text;
  std::string outcome;
};

void ExpectOutcomes(const std::vector<Case>& cases) {
  for (const Case& test : cases) {
    // The streamed text names the input of a failing case, since many cases share one reader.
    EXPECT_EQ((*test.reader)(test.text), test.outcome) << "reading \"" << test.text << "\"";
  }
}

// Each place takes its own syntax, up to the edges of its range and no further.
TEST(ValueText, EachPlaceTakesItsOwnSyntaxToTheEdgesOfItsRange) {
  // The box keeps only the low 32 bits. "$1FFFFFFFFFFFFFFFF0" leaves $FFFFFFF0, which is
  // 4294967280. 2^65 leaves 0, with the flag still set. A lone "$" reads as 0. Leading zeros are
  // no limit: "000...065535" is still $FFFF. "-0" reads as start 0.
  ExpectOutcomes({
      // A box keeps the low 32 bits however long the digits run, and knows what passed 65535.
      {&BoxAddress, "#fFfF", "65535"},
      {&BoxAddress, "65536", "65536 above 16 bits"},
      {&BoxAddress, "$1FFFFFFFFFFFFFFFF0", "4294967280 above 16 bits"},
      {&BoxAddress, "36893488147419103232", "0 above 16 bits"},  // 2^65
      {&BoxAddress, "$", "0"},
      {&StartOption, "#FFFF", "$FFFF"},
      {&StartOption, "000000000000000000000065535", "$FFFF"},
      {&ByteOption, "$8000-#80ff", "$8000-$80FF"},
      {&ByteOption, "8000", "$1F40-$1F40"},
      {&RstOption, "$18:bytes:256", "$0018:bytes:256"},
      {&RstOption, "8:bytes:1", "$0008:byte"},
      {&BoxRule, "#1234:string", "$1234:string"},
      {&ProjectRule, "56:word", "$0038:word"},
      {&ProjectAddress, "$0000000000000000000000FFFF", "$FFFF"},
      {&ProjectRange, "$FFFF-$FFFF", "$FFFF-$FFFF"},
      {&ProjectStart, "-2147483648", "-2147483648"},
      {&ProjectStart, "2147483647", "2147483647"},
      {&ProjectStart, "$8000", "32768"},
      {&ProjectStart, "-0", "0"},
      {&ProjectSize, "18446744073709551615", "18446744073709551615"},
      {&ProjectLabel, "_loop2", "_loop2"},
      {&SymbolValue, "0FFFFh", "$FFFF"},
      {&SymbolValue, "0X00ff", "$00FF"},
      {&SymbolValue, "#8000", "$8000"},
      {&SymbolValue, "65535", "$FFFF"},
  });
}

// What the user sees: a box's text, a usage error, or what a file's reader puts behind
// "line N: ".
TEST(ValueText, EachPlaceRefusesInItsOwnWords) {
  // Project addresses draw a line at 60 bits. "$FFFFFFFFFFFFFFF", 15 hex digits, is reported as
  // out of range, while 16 digits are refused as no address. "$1OOO" holds letters O, not zeros.
  // "$10000:word" fails on its routine, not on its kind.
  ExpectOutcomes({
      {&BoxAddress, "0x100", "! Wrong number!"},
      {&BoxRule, "8:bytes:0", "! Wrong rule! The routine, a colon, then byte, word, bytes:COUNT (1 to 256) or string: $0018:string"},
      {&BoxLabel, "nz", "! Wrong name! NZ is a word of the assemblers."},
      {&StartOption, "$", "! bad address for --start: '$' (0 to 65535, $hex or #hex)"},
      {&StartOption, "4294967296",
       "! bad address for --start: '4294967296' (0 to 65535, $hex or #hex)"},
      {&ByteOption, "$8001-$8000", "! bad range for --byte: '$8001-$8000'"},
      {&ByteOption, "$8000-", "! bad range for --byte: '$8000-'"},
      {&ByteOption, "$8000-$10000", "! bad range for --byte: '$8000-$10000'"},
      {&RstOption, "8:bytes:257",
       "! bad rule for --rst: '8:bytes:257' (N:byte, N:word, "
       "N:bytes:COUNT or N:string, COUNT 1 to 256)"},
      {&RstOption, "$:byte",
       "! bad rule for --rst: '$:byte' (N:byte, N:word, "
       "N:bytes:COUNT or N:string, COUNT 1 to 256)"},
      {&ProjectRule, "$10000:word",
       "! \"$10000:word\" is not a rule (ADDR:byte, word, bytes:COUNT or string)"},
      {&ProjectAddress, "$", "! \"$\" is not an address ($hex)"},
      {&ProjectAddress, "#8000", "! \"#8000\" is not an address ($hex)"},
      // Up to 60 bits the digits are an address out of range; beyond, no address at all.
      {&ProjectAddress, "$FFFFFFFFFFFFFFF",
       "! address $FFFFFFFFFFFFFFF is out of range ($0000 to $FFFF)"},
      {&ProjectAddress, "$1000000000000000", "! \"$1000000000000000\" is not an address ($hex)"},
      {&ProjectRange, "$8000-$1OOO", "! \"$1OOO\" is not an address ($hex)"},
      {&ProjectRange, "$8000-$7FFF", "! range $8000-$7FFF ends before it starts"},
      {&ProjectStart, "-2147483649", "! \"-2147483649\" is not a start address"},
      {&ProjectStart, "2147483648", "! \"2147483648\" is not a start address"},
      {&ProjectStart, "+5", "! \"+5\" is not a start address"},
      {&ProjectStart, "$10000", "! address $10000 is out of range ($0000 to $FFFF)"},
      {&ProjectSize, "18446744073709551616", "! \"18446744073709551616\" is not a size in bytes"},
      {&ProjectLabel, "af", "! \"af\" is not a name both assemblers take as a label"},
      {&SymbolName, "2nd", "! '2nd' is not a name both assemblers take as a label"},
      {&SymbolValue, "0x", "! '0x' is not a number"},
      {&SymbolValue, "$8000h", "! '$8000h' is not a number"},
      {&SymbolValue, "18446744073709551616",
       "! the value 18446744073709551616 of far is above $FFFF"},
      {&SymbolValue, "10000H", "! the value 10000H of far is above $FFFF"},
  });
}

}  // namespace
