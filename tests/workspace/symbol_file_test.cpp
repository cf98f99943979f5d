/*
 * Tests reading and writing symbol files. ReadSymbolText parses text into a SymbolTable keyed by
 * address, where each address holds its names, and reports failures through an error string.
 * WriteSymbolText writes one "name EQU $hex" line for each name. Malformed inputs must give an
 * error naming their line, and must leave the table exactly as it was before the read.
 */
#include <gtest/gtest.h>

#include "workspace/symbol_file.h"

namespace {

TEST(SymbolFile, ReadsTheFormsAssemblersWrite) {
  // pasmo's symbol table, z80asm's label file, a hand-written file saved with a byte-order mark,
  // and every number form.
  const char* const text =
      "\xEF\xBB\xBF; symbols\n"
      "CONST\t\tEQU 00005H\n"
      "START:\tequ $8000\n"
      "\n"
      "alias = $8000\r\n"
      "hashed EQU #8003\n"
      "c_style equ 0x8004\n"
      "decimal EQU 32773\n"
      "tight=$FFFF\n"
      "lower_h EQU 0ffh\n";
  SymbolTable symbols;
  std::string error;
  ASSERT_TRUE(ReadSymbolText(text, symbols, error)) << error;
  // Traced numbers: 00005H is $0005, 0ffh is $00FF, and 32773 is $8005. The colon after START is
  // dropped, and the comment and blank lines add nothing. Names sharing an address keep file
  // order, so START comes before alias.
  const SymbolTable expected = {{0x0005, {"CONST"}},        {0x00FF, {"lower_h"}},
                                {0x8000, {"START", "alias"}}, {0x8003, {"hashed"}},
                                {0x8004, {"c_style"}},       {0x8005, {"decimal"}},
                                {0xFFFF, {"tight"}}};
  EXPECT_EQ(symbols, expected);
}

TEST(SymbolFile, WrittenTextReadsBackAndMovesAKnownName) {
  SymbolTable symbols = {{0x0010, {"print"}}, {0x8000, {"main", "start"}}};
  const std::string text = WriteSymbolText(symbols);
  // Lines come in address order, with four hex digits after the $.
  EXPECT_EQ(text, "print EQU $0010\nmain EQU $8000\nstart EQU $8000\n");
  SymbolTable read;
  std::string error;
  ASSERT_TRUE(ReadSymbolText(text, read, error)) << error;
  EXPECT_EQ(read, symbols);
  // Importing again after the program moved: the name follows its new address.
  ASSERT_TRUE(ReadSymbolText("print EQU $0018\n", read, error)) << error;
  const SymbolTable moved = {{0x0018, {"print"}}, {0x8000, {"main", "start"}}};
  EXPECT_EQ(read, moved);
}

// text is a std::string so that a case can hold a NUL byte: the last case is built with an
// explicit length of 15.
struct BadSymbols {
  std::string text;
  const char* error;
};

void PrintTo(const BadSymbols& symbols, std::ostream* out) { *out << symbols.error; }

class MalformedSymbols : public ::testing::TestWithParam<BadSymbols> {};

TEST_P(MalformedSymbols, AreRefusedWithTheirLineAndChangeNothing) {
  const SymbolTable before = {{0x4000, {"kept"}}};
  SymbolTable symbols = before;
  std::string error;
  EXPECT_FALSE(ReadSymbolText(GetParam().text, symbols, error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(symbols, before);
}

const BadSymbols BadSymbolCases[] = {
    {"ok EQU 1\nLD A,1\n", "line 2: not a symbol: \"NAME EQU value\" or \"name = value\" expected"},
    {"ok EQU 1\nb EQU\n", "line 2: not a symbol: \"NAME EQU value\" or \"name = value\" expected"},
    {"HL EQU $1234\n", "line 1: 'HL' is not a name both assemblers take as a label"},
    {"1st = $10\n", "line 1: '1st' is not a name both assemblers take as a label"},
    {"x EQU 1\n\nX EQU 2\nx EQU 3\n", "line 4: 'x' is given twice"},
    {"big EQU $10000\n", "line 1: the value $10000 of big is above $FFFF"},
    {"big EQU 123456789012345678901234567890\n",
     "line 1: the value 123456789012345678901234567890 of big is above $FFFF"},
    {"minus EQU -1\n", "line 1: '-1' is not a number"},
    {"name EQU FFH\n", "line 1: 'FFH' is not a number"},
    {std::string("x EQU 1\ny EQU\0 2\n", 15), "line 2: binary content, not a symbol file"},
};

INSTANTIATE_TEST_SUITE_P(Cases, MalformedSymbols, ::testing::ValuesIn(BadSymbolCases));

}  // namespace
