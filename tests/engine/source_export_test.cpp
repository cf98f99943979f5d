// The exported source as text: how each dialect spells what the listing shows, which encodings
// go out as DEFB, the labels, and the comments. That the sources assemble back to their bytes
// is tested with the real assemblers in tests/export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/range_driver.h"
#include "engine/source_export.h"
#include "tests/common/memory_images.h"

namespace {

std::vector<std::string> ExportLines(const MemoryImage& image, int32_t start, int32_t end,
                                     const ExportOptions& options) {
  std::vector<std::string> lines;
  ExportSource(image, start, end, options, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// The statement lines of a few bytes at $8000, without the ORG line.
std::vector<std::string> Statements(const std::vector<uint8_t>& bytes, Dialect dialect) {
  const MemoryImage image = ImageWith(0x8000, bytes);
  std::vector<std::string> lines =
      ExportLines(image, 0x8000, 0x8000 + static_cast<int32_t>(bytes.size()), {dialect});
  lines.erase(lines.begin());
  return lines;
}

struct SpellingCase {
  std::vector<uint8_t> bytes;
  std::vector<std::string> pasmo;
  std::vector<std::string> z80asm;
};

TEST(SourceExport, EachDialectsSpellingAndItsDefbForms) {
  const std::vector<SpellingCase> cases = {
      {{0x01, 0x34, 0x12}, {"        LD BC,$1234"}, {"        LD BC,$1234"}},
      {{0xED, 0xB3}, {"        OTIR"}, {"        OTIR"}},
      {{0xED, 0xBB}, {"        OTDR"}, {"        OTDR"}},
      {{0xCB, 0x30}, {"        SLL B"}, {"        SLI B"}},
      {{0xDD, 0xCB, 0x80, 0x36}, {"        SLL (IX-128)"}, {"        SLI (IX-128)"}},
      {{0x08}, {"        EX AF,AF'"}, {"        EX AF,AF'"}},
      {{0xED, 0x5E}, {"        IM 2"}, {"        IM 2"}},
      {{0xDB, 0xFE}, {"        IN A,($FE)"}, {"        IN A,($FE)"}},
      {{0x97}, {"        SUB A"}, {"        SUB A"}},
      {{0x8E}, {"        ADC A,(HL)"}, {"        ADC A,(HL)"}},
      // z80asm would crash on "(IX)" without a displacement; it is always written.
      {{0xDD, 0x7E, 0x00}, {"        LD A,(IX+$00)"}, {"        LD A,(IX+$00)"}},
      {{0xFD, 0x36, 0xFF, 0x12}, {"        LD (IY-1),$12"}, {"        LD (IY-1),$12"}},
      {{0xDD, 0xE9}, {"        JP (IX)"}, {"        JP (IX)"}},
      {{0xDD, 0x65}, {"        LD IXH,IXL"}, {"        LD IXH,IXL"}},
      {{0xDD, 0x7C},
       {"        LD A,IXH"},
       {"        DEFB $DD,$7C            ; LD A,IXH"}},
      {{0xFD, 0x85},
       {"        ADD A,IYL"},
       {"        DEFB $FD,$85            ; ADD A,IYL"}},
      {{0xDD, 0x2C}, {"        INC IXL"}, {"        DEFB $DD,$2C            ; INC IXL"}},
      {{0xED, 0x70},
       {"        DEFB $ED,$70            ; IN F,(C)"},
       {"        IN F,(C)"}},
      {{0xED, 0x71},
       {"        DEFB $ED,$71            ; OUT (C),0"},
       {"        OUT (C),0"}},
      {{0xED, 0x4C}, {"        DEFB $ED,$4C            ; NEG"}, {"        DEFB $ED,$4C            ; NEG"}},
      {{0xED, 0x63, 0x34, 0x12},
       {"        DEFB $ED,$63,$34,$12    ; LD ($1234),HL"},
       {"        DEFB $ED,$63,$34,$12    ; LD ($1234),HL"}},
      {{0xED, 0x00}, {"        DEFB $ED,$00            ; NOP"}, {"        DEFB $ED,$00            ; NOP"}},
      {{0xDD, 0xCB, 0x05, 0x00},
       {"        DEFB $DD,$CB,$05,$00    ; RLC (IX+$05) B"},
       {"        DEFB $DD,$CB,$05,$00    ; RLC (IX+$05) B"}},
      {{0xFD, 0xCB, 0x05, 0x40},
       {"        DEFB $FD,$CB,$05,$40    ; BIT 0,(IY+$05)"},
       {"        DEFB $FD,$CB,$05,$40    ; BIT 0,(IY+$05)"}},
      {{0xFD, 0xCB, 0x05, 0x46}, {"        BIT 0,(IY+$05)"}, {"        BIT 0,(IY+$05)"}},
  };
  for (const SpellingCase& test : cases) {
    EXPECT_EQ(Statements(test.bytes, Dialect::Pasmo), test.pasmo) << test.pasmo.front();
    EXPECT_EQ(Statements(test.bytes, Dialect::Z80asm), test.z80asm) << test.z80asm.front();
  }
}

// A prefix that changes nothing goes out as a byte of its own with a comment, so that the
// instruction behind it keeps its mnemonic.
TEST(SourceExport, IgnoredPrefixes) {
  const std::vector<std::pair<std::vector<uint8_t>, std::vector<std::string>>> cases = {
      {{0xDD, 0xDD, 0x21, 0x34, 0x12},
       {"        DEFB $DD                ; DD prefix ignored", "        LD IX,$1234"}},
      {{0xDD, 0x00}, {"        DEFB $DD                ; DD prefix ignored", "        NOP"}},
      {{0xFD, 0xED, 0x4D}, {"        DEFB $FD                ; FD prefix ignored", "        RETI"}},
      // The comment names the byte ignored, not the prefix that counts.
      {{0xDD, 0xFD, 0x21, 0x34, 0x12},
       {"        DEFB $DD                ; DD prefix ignored", "        LD IY,$1234"}},
      {{0xFD, 0xDD, 0x21, 0x34, 0x12},
       {"        DEFB $FD                ; FD prefix ignored", "        LD IX,$1234"}},
      {{0xFD, 0xDD, 0xFD, 0x21, 0x00, 0x00},
       {"        DEFB $FD,$DD            ; prefixes ignored", "        LD IY,$0000"}},
  };
  for (const auto& [bytes, lines] : cases) EXPECT_EQ(Statements(bytes, Dialect::Pasmo), lines);

  std::vector<uint8_t> chain(20, 0xDD);
  chain.push_back(0x23);
  EXPECT_EQ(Statements(chain, Dialect::Z80asm),
            (std::vector<std::string>{
                "        DEFB $DD,$DD,$DD,$DD,$DD,$DD,$DD,$DD,$DD,$DD,$DD,$DD,$DD,$DD,$DD,$DD ; "
                "prefixes ignored",
                "        DEFB $DD,$DD,$DD",
                "        INC IX",
            }));
}

// JP $8005 lands inside LD BC,nn at $8004; JR $8000 on the first item; CALL $1234 and RST $38
// leave the range; DJNZ reaches its own item.
TEST(SourceExport, LabelsAtTargetsInsideTheRange) {
  const MemoryImage image = ImageWith(
      0x8000, {0x00, 0xC3, 0x05, 0x80, 0x01, 0x00, 0x00, 0x18, 0xF7, 0xCD, 0x34, 0x12, 0xFF,
               0x10, 0xFE});
  EXPECT_EQ(ExportLines(image, 0x8000, 0x800F, {Dialect::Pasmo}),
            (std::vector<std::string>{
                "        ORG $8000",
                "L8000:",
                "        NOP",
                "        JP L8004+1",
                "L8004:",
                "        LD BC,$0000",
                "        JR L8000",
                "        CALL $1234",
                "        RST $38",
                "L800D:",
                "        DJNZ L800D",
            }));
}

// Data labels: the addresses that loads and words name. A word the range ends in goes out as
// bytes and names nothing.
TEST(SourceExport, DataLabelsOnlyWhenAsked) {
  MemoryImage image = ImageWith(
      0x4000, {0x21, 0x0A, 0x40, 0x3A, 0x07, 0x40, 0xED, 0x4B, 0x00, 0x40, 0x09, 0x0B, 0x40});
  image.marks[0x400A] = MarkByte;
  image.marks[0x400B] = MarkWord;
  EXPECT_EQ(ExportLines(image, 0x4000, 0x400C, {Dialect::Pasmo, LabelChoice::CodeAndData}),
            (std::vector<std::string>{
                "        ORG $4000",
                "L4000:",
                "        LD HL,L400A",
                "        LD A,(L4006+1)",
                "L4006:",
                "        LD BC,(L4000)",
                "L400A:",
                "        DEFB $09",
                "        DEFB $0B                ; DEFW $400B runs past the end",
            }));
  const std::vector<std::string> code = ExportLines(image, 0x4000, 0x400C, {Dialect::Pasmo});
  EXPECT_EQ(code[1], "        LD HL,$400A");
  EXPECT_EQ(code[2], "        LD A,($4007)");
}

// The restarts are labelled too; pasmo takes RST only with a label it already knows, so one
// that looks ahead is written as its byte.
TEST(SourceExport, RestartsToLabels) {
  const MemoryImage image = ImageWith(0x0000, {0xCF, 0xC7, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC9});
  EXPECT_EQ(ExportLines(image, 0, 9, {Dialect::Pasmo}),
            (std::vector<std::string>{
                "        ORG $0000",
                "L0000:",
                "        DEFB $C7+L0008          ; RST L0008",
                "        RST L0000",
                "        NOP",
                "        NOP",
                "        NOP",
                "        NOP",
                "        NOP",
                "        NOP",
                "L0008:",
                "        RET",
            }));
  EXPECT_EQ(ExportLines(image, 0, 9, {Dialect::Z80asm})[2], "        RST L0008");
}

TEST(SourceExport, RelativeJumpAcrossTheTopOfMemory) {
  const MemoryImage image = ImageWith(0xFFFC, {0x18, 0x05, 0x10, 0xFC});
  EXPECT_EQ(ExportLines(image, 0xFFFC, RangeThroughTopOfMemory, {Dialect::Z80asm}),
            (std::vector<std::string>{
                "        ORG $FFFC",
                "LFFFC:",
                "        DEFB $18,($0003-$-2)&$FF ; JR $0003",
                "        DJNZ LFFFC",
            }));
}

TEST(SourceExport, MarkedDataAndTheUsersComments) {
  MemoryImage image = ImageWith(0x8000, {'A', ' ', 0x80, 0x34, 0x12, 0xED, 0x4C, 0x00});
  image.MarkRange(0x8000, 0x8002, MarkByte);
  image.marks[0x8003] = MarkWord;
  const CommentMap comments = {{0x8000, "letter"}, {0x8005, "twice"}, {0x8008, "not listed"}};
  EXPECT_EQ(ExportLines(image, 0x8000, 0x8008, {Dialect::Pasmo, LabelChoice::Code, &comments}),
            (std::vector<std::string>{
                "        ORG $8000",
                "        DEFB $41,$20,$80        ; letter",
                "        DEFW $1234",
                "        DEFB $ED,$4C            ; NEG ; twice",
                "        NOP",
            }));
}

// Byte data at the characters of texts goes out as DEFM, 32 characters a line; the quote, the
// backslash and characters outside ASCII's printable ones stand as numbers in the list; a
// label, a comment, a character that is no text or another kind of item ends the text.
TEST(SourceExport, TextsAsDefm) {
  const std::string text = std::string("Say \"hi\"\\") + '\xE1' + "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefgh";
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.insert(bytes.end(), {'x', 'y', 0x18, 0xD5});  // "x", "y" (no text), JR $8005
  MemoryImage image = ImageWith(0x8000, bytes);
  const uint32_t textEnd = 0x8000 + static_cast<uint32_t>(text.size());
  image.MarkRange(0x8000, static_cast<uint16_t>(textEnd + 1), MarkByte);
  AddressSet texts;
  for (uint32_t address = 0x8000; address < textEnd + 1; ++address) texts.set(address);
  texts.reset(0x8008);  // the backslash: byte data, but no character of a text
  const CommentMap comments = {{0x8001, "greeting"}};
  const int32_t end = static_cast<int32_t>(0x8000 + bytes.size());
  const ExportOptions options{Dialect::Pasmo, LabelChoice::Code, &comments, &texts};
  EXPECT_EQ(ExportLines(image, 0x8000, end, options),
            (std::vector<std::string>{
                "        ORG $8000",
                "        DEFM \"S\"",
                "        DEFM \"ay \",$22          ; greeting",
                "L8005:",
                "        DEFM \"hi\",$22",
                "        DEFB $5C                ; '\\'",
                "        DEFM $E1,\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde\"",
                "        DEFM \"fghx\"",
                "        DEFB $79                ; 'y'",
                "        JR L8005",
            }));
}

TEST(SourceExport, EmptyRangeGivesTheOrgLineOnly) {
  const MemoryImage image;
  EXPECT_EQ(ExportLines(image, 0x8000, 0x8000, {Dialect::Pasmo}),
            std::vector<std::string>{"        ORG $8000"});
  EXPECT_EQ(ExportLines(image, 0x8000, 0x7000, {Dialect::Z80asm}),
            std::vector<std::string>{"        ORG $8000"});
}

}  // namespace

namespace {

// What the assemblers refuse as labels, in any case; and names they take that look close.
TEST(ValidLabelName, TakesWhatBothAssemblersTake) {
  for (const char* name : {"START", "_loop", "Foo_9", "L8000", "AF_", "FFH", "HLx", "ldir2",
                           "x", "__", "ELSEWHERE"}) {
    EXPECT_TRUE(ValidLabelName(name)) << name;
  }
  for (const char* name : {"", "9lives", "a-b", "a.b", "$8000", "a b", "caf\xC3\xA9", "A", "hl",
                           "Ix", "IXH", "nz", "po", "M", "ld", "Djnz", "sll", "org", "Equ",
                           "DEFB", "defw", "DEFM", "DEFS", "db", "END", "if", "MACRO", "endm",
                           "INCLUDE", "mod", "high"}) {
    EXPECT_FALSE(ValidLabelName(name)) << name;
  }
}

// z80asm reads the start of these names as a condition or register pair where a name opens an
// operand; the others it reads whole.
TEST(BeginsWithOperandWord, ConditionsAndHLIXIYBeforeAnUnderscore) {
  for (const char* name : {"C_", "nc_x", "Z_1", "NZ_", "P_x", "m_", "PO_", "pe_x", "HL_", "ix_x",
                           "IY__"}) {
    EXPECT_TRUE(BeginsWithOperandWord(name)) << name;
  }
  for (const char* name : {"CX_", "AF_", "SP_x", "BC_", "DE_", "A_", "IXH_", "I_", "R_", "HLx",
                           "M1", "_M", "x_M", "L8000", "ZZ_"}) {
    EXPECT_FALSE(BeginsWithOperandWord(name)) << name;
  }
}

// Where such a name opens an operand, the z80asm source writes "+" before it; inside brackets,
// after another operand's start and in pasmo's source the name stands as it is.
TEST(SourceExport, NamesZ80asmWouldReadAsAWordOpenWithPlus) {
  const MemoryImage image =
      ImageWith(0x8000, {0xC3, 0x0C, 0x80, 0xCC, 0x0D, 0x80, 0x31, 0x0C, 0x80, 0x3A, 0x0C, 0x80,
                         0x21, 0x0C, 0x80});
  const SymbolTable names = {{0x800C, {"HL_top"}}};
  ExportOptions options{Dialect::Z80asm, LabelChoice::CodeAndData};
  options.names = &names;
  const std::vector<std::string> z80asm = {
      "        ORG $8000",
      "        JP +HL_top",
      "        CALL Z,+HL_top+1",
      "        LD SP,+HL_top",
      "        LD A,(HL_top)",
      "HL_top:",
      "        LD HL,+HL_top",
  };
  EXPECT_EQ(ExportLines(image, 0x8000, 0x800F, options), z80asm);
  options.dialect = Dialect::Pasmo;
  std::vector<std::string> pasmo = z80asm;
  for (std::string& line : pasmo) {
    if (const std::size_t plus = line.find("+HL_top"); plus != std::string::npos) line.erase(plus, 1);
  }
  EXPECT_EQ(ExportLines(image, 0x8000, 0x800F, options), pasmo);
}

}  // namespace

namespace {

// The user's names: two at the start, one inside an instruction and one outside the range as
// EQU lines, a reference inside a named instruction, and a name the user took from the export
// ("L8007"), so the export's own label for $8007 moves aside.
TEST(SourceExport, UsersNamesBeforeItsOwn) {
  const MemoryImage image = ImageWith(
      0x8000, {0x00, 0xC3, 0x06, 0x80, 0x01, 0x00, 0x00, 0x18, 0xF7, 0x10, 0xFC, 0xCD, 0x34, 0x12});
  const SymbolTable names = {{0x1234, {"print"}}, {0x8000, {"start", "again"}},
                             {0x8001, {"L8007"}}, {0x8004, {"pair"}}, {0x8005, {"inside"}}};
  ExportOptions options{Dialect::Z80asm};
  options.names = &names;
  EXPECT_EQ(ExportLines(image, 0x8000, 0x800E, options),
            (std::vector<std::string>{
                "        ORG $8000",
                "print:  EQU $1234",
                "inside: EQU $8005",
                "start:",
                "again:",
                "        NOP",
                "L8007:",
                "        JP pair+2",
                "pair:",
                "        LD BC,$0000",
                "L8007_:",
                "        JR start",
                "        DJNZ L8007_",
                "        CALL print",
            }));
  std::vector<std::pair<std::string, uint16_t>> labels;
  for (const ExportedLabel& label : ExportLabels(image, 0x8000, 0x800E, options)) {
    labels.emplace_back(label.name, label.address);
  }
  EXPECT_EQ(labels, (std::vector<std::pair<std::string, uint16_t>>{
                        {"print", 0x1234}, {"start", 0x8000}, {"again", 0x8000},
                        {"L8007", 0x8001}, {"pair", 0x8004}, {"inside", 0x8005},
                        {"L8007_", 0x8007}}));
}

}  // namespace

namespace {

// Byte data from $8000 on, marked as bytes, with a text at the given characters.
struct MarkedBytes {
  MemoryImage image;
  AddressSet texts;
  int32_t end;
};

MarkedBytes ByteData(const std::vector<uint8_t>& bytes, std::string_view textMask = "") {
  MarkedBytes data{ImageWith(0x8000, bytes), {}, 0x8000 + static_cast<int32_t>(bytes.size())};
  data.image.MarkRange(0x8000, static_cast<uint16_t>(data.end - 1), MarkByte);
  for (std::size_t index = 0; index < textMask.size(); ++index) {
    data.texts[0x8000 + index] = textMask[index] == 't';
  }
  return data;
}

std::vector<uint8_t> Repeated(uint8_t value, std::size_t count) {
  return std::vector<uint8_t>(count, value);
}

std::vector<uint8_t> Joined(const std::vector<std::vector<uint8_t>>& pieces) {
  std::vector<uint8_t> bytes;
  for (const std::vector<uint8_t>& piece : pieces) bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

// Eight bytes of one value or more are fill; lists take up to eight bytes and stop before
// fill; a byte on a statement of its own keeps its character.
TEST(SourceExport, FillAndListsOfBytes) {
  const MarkedBytes data = ByteData(
      Joined({{0x01, 0x02, 0x03}, Repeated(0x00, 20), Repeated(0xFF, 7), {'A', 'B'}}));
  EXPECT_EQ(ExportLines(data.image, 0x8000, data.end, {Dialect::Z80asm}),
            (std::vector<std::string>{
                "        ORG $8000",
                "        DEFB $01,$02,$03",
                "        DEFS 20,$00",
                "        DEFB $FF,$FF,$FF,$FF,$FF,$FF,$FF,$41",
                "        DEFB $42                ; 'B'",
            }));
}

// Fill starts at eight equal bytes: seven stay in a list, eight end the list before them.
TEST(SourceExport, FillStartsAtEightEqualBytes) {
  const MarkedBytes seven = ByteData(Joined({{0x01}, Repeated(0xAA, 7), {0x02}}));
  EXPECT_EQ(ExportLines(seven.image, 0x8000, seven.end, {Dialect::Pasmo}),
            (std::vector<std::string>{
                "        ORG $8000",
                "        DEFB $01,$AA,$AA,$AA,$AA,$AA,$AA,$AA",
                "        DEFB $02",
            }));
  const MarkedBytes eight = ByteData(Joined({{0x01}, Repeated(0xAA, 8), {0x02}}));
  EXPECT_EQ(ExportLines(eight.image, 0x8000, eight.end, {Dialect::Pasmo}),
            (std::vector<std::string>{
                "        ORG $8000",
                "        DEFB $01",
                "        DEFS 8,$AA",
                "        DEFB $02",
            }));
}

// A label or a comment starts a statement of its own, so that each stays at its address: a
// jump into fill splits it, and a comment inside a list starts a new one.
TEST(SourceExport, LabelsAndCommentsStartAStatement) {
  MarkedBytes data = ByteData(Joined({{0x18, 0x0A}, Repeated(0x00, 16), {'H', 'i', '!'}}));
  data.image.marks[0x8000] = MarkCode;  // JR $800C
  const CommentMap comments = {{0x8002, "buffer"}, {0x8013, "greeting"}};
  EXPECT_EQ(ExportLines(data.image, 0x8000, data.end, {Dialect::Pasmo, LabelChoice::Code, &comments}),
            (std::vector<std::string>{
                "        ORG $8000",
                "        JR L800C",
                "        DEFS 10,$00             ; buffer",
                "L800C:",
                "        DEFB $00,$00,$00,$00,$00,$00,$48",
                "        DEFB $69,$21            ; greeting",
            }));
}

// Four words a statement, each by its label where it names one.
TEST(SourceExport, ListsOfWords) {
  MemoryImage image = ImageWith(
      0x8000, {0x0A, 0x80, 0x0B, 0x80, 0x34, 0x12, 0x0A, 0x80, 0x0B, 0x80, 0x00, 0xC9});
  image.MarkRange(0x8000, 0x8009, MarkWord);
  EXPECT_EQ(ExportLines(image, 0x8000, 0x800C, {Dialect::Pasmo, LabelChoice::CodeAndData}),
            (std::vector<std::string>{
                "        ORG $8000",
                "        DEFW L800A,L800B,$1234,L800A",
                "        DEFW L800B",
                "L800A:",
                "        NOP",
                "L800B:",
                "        RET",
            }));
}

// Up to two line ends and then a zero or a "$" end a text on its last statement; a second
// zero or a third line end is data of its own.
TEST(SourceExport, TextsWithWhatEndsThem) {
  const std::string bytes = std::string("READY\r\0OK\0\0", 11) +
                            "A long text of forty characters, exactly" + '\0' + "CPM$" +
                            "NO\r\n\r";
  const std::string mask = std::string("ttttt..tt..") + std::string(40, 't') + "." + "ttt." +
                           "tt...";
  const MarkedBytes data = ByteData(std::vector<uint8_t>(bytes.begin(), bytes.end()), mask);
  const ExportOptions options{Dialect::Pasmo, LabelChoice::Code, nullptr, &data.texts};
  EXPECT_EQ(ExportLines(data.image, 0x8000, data.end, options),
            (std::vector<std::string>{
                "        ORG $8000",
                "        DEFM \"READY\",$0D,$00",
                "        DEFM \"OK\",$00",
                "        DEFB $00",
                "        DEFM \"A long text of forty characters,\"",
                "        DEFM \" exactly\",$00",
                "        DEFM \"CPM$\"",
                "        DEFM \"NO\",$0D,$0A",
                "        DEFB $0D",
            }));
}

// Each label says where it is reached from: the nearest label at or above each item that names
// it, with how far below it the item starts, or the item's address above the first label. A
// statement that only refers to itself says nothing; of two names the last carries it.
TEST(SourceExport, WhereFromComments) {
  // CALL $8006 / JR $8003 / RET / DJNZ $8003 / JP $8003
  const MemoryImage image = ImageWith(
      0x8000, {0xCD, 0x06, 0x80, 0x18, 0xFE, 0xC9, 0x10, 0xFB, 0xC3, 0x03, 0x80});
  const SymbolTable names = {{0x8006, {"loop", "again"}}};
  ExportOptions options{Dialect::Pasmo};
  options.names = &names;
  options.whereFromComments = true;
  EXPECT_EQ(ExportLines(image, 0x8000, 0x800B, options),
            (std::vector<std::string>{
                "        ORG $8000",
                "        CALL loop",
                "L8003:                          ; from loop, loop+2",
                "        JR L8003",
                "        RET",
                "loop:",
                "again:                          ; from $8000",
                "        DJNZ L8003",
                "        JP L8003",
            }));
}

}  // namespace
