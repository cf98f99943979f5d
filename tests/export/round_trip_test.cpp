// Exported sources assembled by the real assemblers (pasmo and z80asm) must give back exactly
// the bytes they were made from: every opcode of every page, prefix chains, marks, a program of
// our own through the batch tool, the test programs traced, random images anywhere in memory
// and random data as programs hold it. No jump, call or restart into the range may be left as a
// number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/hex_text.h"
#include "engine/listing_line.h"
#include "engine/range_driver.h"
#include "engine/source_export.h"
#include "tests/common/assembled_program.h"
#include "tests/common/assemblers.h"
#include "tests/common/files.h"
#include "tests/common/random_image.h"
#include "tests/common/test_support.h"
#include "tests/common/traced_programs.h"

namespace fs = std::filesystem;

namespace {

std::string ListingText(const Item& item) {
  std::string text(LineRoom(item), '\0');
  text.resize(static_cast<std::size_t>(WriteItemText(text.data(), item) - text.data()));
  return text;
}

// Each statement of a source without its comment: "JP L8000".
std::vector<std::string> Statements(const std::string& source) {
  std::vector<std::string> statements;
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(0, line.find(';'));
    line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
    line.erase(line.find_last_not_of(" \t\r") + 1);
    if (!line.empty()) statements.push_back(line);
  }
  return statements;
}

// The value of a hexadecimal number as the sources write it: "$8000".
std::optional<uint32_t> HexNumber(std::string_view text) {
  if (text.size() < 2 || text[0] != '$') return std::nullopt;
  text.remove_prefix(1);
  const auto isHexDigit = [](char character) { return std::isxdigit(static_cast<unsigned char>(character)) != 0; };
  if (!std::all_of(text.begin(), text.end(), isHexDigit)) return std::nullopt;
  return std::stoul(std::string(text), nullptr, 16);
}

// The address a jump, call or restart reaches by its number, or the relative jump written as
// bytes ("DEFB $18,($0005-$-2)&$FF").
std::optional<uint32_t> NumericTarget(const std::string& statement) {
  const std::size_t blank = statement.find(' ');
  if (blank == std::string::npos) return std::nullopt;
  const std::string mnemonic = statement.substr(0, blank);
  const std::string operands = statement.substr(blank + 1);
  for (const char* jump : {"JP", "JR", "CALL", "DJNZ", "RST"}) {
    const std::size_t comma = operands.rfind(',');
    if (mnemonic == jump) return HexNumber(comma == std::string::npos ? operands : operands.substr(comma + 1));
  }
  const std::size_t offset = operands.find(",(");
  if (mnemonic != "DEFB" || offset == std::string::npos || !operands.ends_with("-$-2)&$FF")) {
    return std::nullopt;
  }
  return HexNumber(operands.substr(offset + 2, 5));
}

// The statements that reach an address inside [first, stop) by its number.
std::vector<std::string> TargetsLeftAsNumbers(const std::string& source, uint32_t first,
                                              uint32_t stop) {
  std::vector<std::string> found;
  for (const std::string& statement : Statements(source)) {
    const std::optional<uint32_t> target = NumericTarget(statement);
    if (target && *target >= first && *target < stop) found.push_back(statement);
  }
  return found;
}

class ExportRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTemporaryFolder("quorvane-export");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder_, error);
  }

  static std::string Export(const MemoryImage& image, int32_t start, int32_t end,
                            const ExportOptions& options) {
    std::string source;
    ExportSource(image, start, end, options, [&](std::string_view line) {
      source += line;
      source += "\r\n";
    });
    return source;
  }

  // Assembles the source with the dialect's assembler and compares with the range's bytes; on
  // a difference, names the first item whose bytes came back wrong.
  void ExpectAssemblesBack(const MemoryImage& image, int32_t start, int32_t end,
                           const std::string& assembler, const std::string& source) {
    const fs::path file = folder_ / ("export." + assembler);
    std::ofstream(file, std::ios::binary) << source;
    const Assembly assembly = Assemble(assembler, file, folder_);
    ASSERT_TRUE(assembly.succeeded) << assembler << " refused the source:\n" << assembly.messages;
    const uint32_t first = static_cast<uint16_t>(start);
    const std::vector<uint8_t> expected(image.bytes.begin() + first,
                                        image.bytes.begin() + std::max(first, RangeStop(end)));
    if (assembly.bytes == expected) return;
    std::string difference = "the assembled bytes have length " +
                             std::to_string(assembly.bytes.size()) + ", the range " +
                             std::to_string(expected.size());
    ForEachItem(image, start, end, [&](const Item& item) {
      for (uint32_t index = item.address - first; index < item.address - first + item.length &&
                                                  index < expected.size();
           ++index) {
        if (index >= assembly.bytes.size() || assembly.bytes[index] != expected[index]) {
          difference = "first difference in the item at " + HexWord(item.address) + ": " +
                       ListingText(item);
          return false;
        }
      }
      return true;
    });
    ADD_FAILURE() << assembler << ": " << difference;
  }

  // The whole round trip in both dialects, with the options but their dialect; returns the
  // source of the last.
  std::string ExpectRoundTripWith(const MemoryImage& image, int32_t start, int32_t end,
                                  ExportOptions options) {
    std::string source;
    for (const DialectName& dialect : DialectNames) {
      SCOPED_TRACE(std::string(dialect.name) + " from " + HexWord(start));
      options.dialect = dialect.dialect;
      source = Export(image, start, end, options);
      ExpectAssemblesBack(image, start, end, std::string(dialect.name), source);
      EXPECT_EQ(TargetsLeftAsNumbers(source, static_cast<uint16_t>(start), RangeStop(end)),
                std::vector<std::string>{});
    }
    return source;
  }

  void ExpectRoundTrip(const MemoryImage& image, int32_t start, int32_t end,
                       LabelChoice labels = LabelChoice::Code,
                       const SymbolTable* names = nullptr) {
    ExportOptions options{Dialect::Pasmo, labels};
    options.names = names;
    ExpectRoundTripWith(image, start, end, options);
  }

  fs::path folder_;
};

// ---- Every opcode of every page ---------------------------------------------------------------

struct PageSweep {
  std::string name;
  std::vector<uint8_t> head;  // the prefix and page bytes before the opcode
  bool displacementFirst;     // DD CB d op: the displacement stands before the opcode
  bool mainPage;              // CB, DD, ED and FD open other pages, swept on their own
};

void PrintTo(const PageSweep& sweep, std::ostream* out) { *out << sweep.name; }

bool OpensAnotherPage(uint8_t opcode) {
  return opcode == 0xCB || opcode == 0xDD || opcode == 0xED || opcode == 0xFD;
}

// Each opcode of the page after the other from $8000, each followed by operand bytes that
// change from one opcode to the next: displacements of every value, jumps into the range (a
// high byte of $80) and out of it ($12). Returns the end of the range.
int32_t PlaceSweep(MemoryImage& image, const PageSweep& sweep) {
  uint32_t address = 0x8000;
  for (int value = 0; value < 256; ++value) {
    const auto opcode = static_cast<uint8_t>(value);
    if (sweep.mainPage && OpensAnotherPage(opcode)) continue;
    const auto displacement = static_cast<uint8_t>(value * 37 + 5);
    const uint8_t high = value % 2 == 0 ? 0x80 : 0x12;
    std::vector<uint8_t> bytes = sweep.head;
    if (sweep.displacementFirst) {
      bytes.insert(bytes.end(), {displacement, opcode});
    } else {
      bytes.insert(bytes.end(), {opcode, displacement, high, high});
    }
    std::copy(bytes.begin(), bytes.end(), image.bytes.begin() + address);
    address += DecodeItem(image, static_cast<uint16_t>(address)).length;
  }
  return static_cast<int32_t>(address);
}

class EveryOpcode : public ExportRoundTrip, public ::testing::WithParamInterface<PageSweep> {};

TEST_P(EveryOpcode, AssemblesBack) {
  MemoryImage image;
  const int32_t end = PlaceSweep(image, GetParam());
  ExpectRoundTrip(image, 0x8000, end);
  ExpectRoundTrip(image, 0x8000, end, LabelChoice::CodeAndData);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, EveryOpcode,
    ::testing::Values(PageSweep{"Main", {}, false, true}, PageSweep{"CB", {0xCB}, false, false},
                      PageSweep{"ED", {0xED}, false, false}, PageSweep{"DD", {0xDD}, false, true},
                      PageSweep{"FD", {0xFD}, false, true},
                      PageSweep{"DDCB", {0xDD, 0xCB}, true, false},
                      PageSweep{"FDCB", {0xFD, 0xCB}, true, false}),
    [](const ::testing::TestParamInfo<PageSweep>& info) { return info.param.name; });

// ---- Prefixes and marks ------------------------------------------------------------------------

int32_t PlaceInOrder(MemoryImage& image, uint16_t address,
                     const std::vector<std::vector<uint8_t>>& pieces) {
  for (const std::vector<uint8_t>& piece : pieces) {
    for (uint8_t byte : piece) image.bytes[address++] = byte;
  }
  return address;
}

TEST_F(ExportRoundTrip, ChainedAndRedundantPrefixes) {
  MemoryImage image;
  std::vector<std::vector<uint8_t>> pieces = {
      {0xDD, 0xDD, 0x21, 0x34, 0x12},        // LD IX after a redundant DD
      {0xFD, 0xDD, 0x7E, 0x05},              // the last prefix wins: LD A,(IX+5)
      {0xDD, 0xFD, 0xCB, 0xFE, 0x06},        // RLC (IY-2)
      {0xDD, 0xED, 0x4D},                    // ED ignores the prefix: RETI
      {0xFD, 0xED, 0x4C},                    // and a NEG that assemblers write as ED 44
      {0xDD, 0x00},                          // NOP
      {0xFD, 0x76},                          // HALT
      {0xDD, 0x18, 0xFE},                    // JR into its own item
      {0xDD, 0xFD, 0xDD, 0xFD, 0x7C},        // LD A,IYH
      {0xFD, 0xE9},                          // JP (IY)
      {0xDD, 0xCB, 0x05, 0x00},              // RLC (IX+5) B
      {0xDD, 0xE3},                          // EX (SP),IX
  };
  pieces.push_back(std::vector<uint8_t>(40, 0xDD));
  pieces.push_back({0xFD, 0x21, 0x00, 0x80});  // behind a chain of 40
  pieces.push_back({0xDD, 0x41, 0xFD, 0x34, 0x12});  // prefixes before marked data
  pieces.push_back({0xDD, 0xDD});                    // a chain the range ends in
  const int32_t end = PlaceInOrder(image, 0x8000, pieces);
  image.marks[end - 6] = MarkByte;
  image.marks[end - 4] = MarkWord;
  ExpectRoundTrip(image, 0x8000, end);
}

TEST_F(ExportRoundTrip, MarkedBytesAndWords) {
  MemoryImage image;
  // LD HL,$8006 / JP $8009 / "Hi;" / DEFW $8000 / RET / a word the range ends in.
  const int32_t end = PlaceInOrder(
      image, 0x8000,
      {{0x21, 0x06, 0x80}, {0xC3, 0x09, 0x80}, {'H', 'i', ';'}, {0x00, 0x80}, {0xC9}, {0x34}});
  image.MarkRange(0x8006, 0x8008, MarkByte);
  image.marks[0x8009] = MarkWord;
  image.marks[0x800C] = MarkWord;
  // A mark on an operand byte means nothing while an instruction covers it.
  image.marks[0x8001] = MarkByte;
  ExpectRoundTrip(image, 0x8000, end);
  ExpectRoundTrip(image, 0x8000, end, LabelChoice::CodeAndData);
}

// A relative jump at the top of memory that reaches the bottom, and one at the bottom that
// reaches the top: the assemblers do not wrap round.
TEST_F(ExportRoundTrip, RelativeJumpsAcrossTheEndsOfMemory) {
  MemoryImage image;
  PlaceInOrder(image, 0x0000, {{0x18, 0xFC}, {0x10, 0x80}, {0xC9}});
  PlaceInOrder(image, 0xFFF0, {{0x18, 0x13}, {0x38, 0x7F}, {0x00, 0x00, 0x00}});
  PlaceInOrder(image, 0xFFFE, {{0x20, 0x00}});
  ExpectRoundTrip(image, 0x0000, 5);
  ExpectRoundTrip(image, 0xFFF0, RangeThroughTopOfMemory);
  ExpectRoundTrip(image, 0x0000, RangeThroughTopOfMemory);
}

// ---- The user's comments ----------------------------------------------------------------------

// A comment holds whatever the user put in it. Each stays behind the statement of its address,
// whichever kind of statement that is (an instruction, one written as bytes, marked data, a
// text, an item the range cuts off), so the source has the statements it has without comments
// and assembles back. The first comment would otherwise add two statements of its own.
TEST_F(ExportRoundTrip, CommentsWithLineBreaksAndControlsStayBehindTheirStatements) {
  using namespace std::string_literals;
  MemoryImage image;
  // LD A,$01 / NEG as ED 4C / "Hi" / DEFB $3B / DEFW $1234 / RET / LD BC cut off by the end.
  const int32_t end = PlaceInOrder(
      image, 0x8000,
      {{0x3E, 0x01}, {0xED, 0x4C}, {'H', 'i'}, {';'}, {0x34, 0x12}, {0xC9}, {0x01, 0x34}});
  image.MarkRange(0x8004, 0x8006, MarkByte);
  image.marks[0x8007] = MarkWord;
  AddressSet texts;
  texts[0x8004] = texts[0x8005] = true;
  const CommentMap comments = {
      {0x8000, "x\n        NOP\n        DEFB 1,2,3"},
      {0x8001, "\r\n        HALT"},
      {0x8002, "cr\r        RET"},
      {0x8004, "tab\tand ; semicolon"},
      {0x8006, "nul\0 bell\a esc\x1B us\x1F del\x7F"s},
      {0x8007, "form\ffeed\vtab"},
      {0x8009, "nel\u0085 line\u2028para\u2029 end"},
      {0x800A, "\n"},
  };
  for (const DialectName& dialect : DialectNames) {
    SCOPED_TRACE(dialect.name);
    ExportOptions options{dialect.dialect, LabelChoice::Code};
    options.texts = &texts;
    const std::string plain = Export(image, 0x8000, end, options);
    options.comments = &comments;
    const std::string commented = Export(image, 0x8000, end, options);
    EXPECT_EQ(Statements(commented), Statements(plain)) << commented;
    EXPECT_EQ(std::count(commented.begin(), commented.end(), '\n'),
              std::count(plain.begin(), plain.end(), '\n')) << commented;
    EXPECT_NE(commented.find("; x\\n        NOP\\n        DEFB 1,2,3 ; \\r\\n        HALT\r\n"),
              std::string::npos) << commented;
    ExpectAssemblesBack(image, 0x8000, end, std::string(dialect.name), commented);
  }
}

// ---- Names -------------------------------------------------------------------------------------

// Every place the export writes a name, all naming T = $0040 but for O, outside the range, and
// R, the restart address; T+1 lies inside T's instruction.
int32_t PlaceNameUses(MemoryImage& image) {
  const int32_t end = PlaceInOrder(
      image, 0x0000,
      {{0xC3, 0x40, 0x00},        // JP T
       {0xCC, 0x40, 0x00},        // CALL Z,T
       {0xFA, 0x41, 0x00},        // JP M,T+1
       {0x18, 0x35},              // JR T
       {0x38, 0x33},              // JR C,T
       {0x10, 0x31},              // DJNZ T
       {0x31, 0x40, 0x00},        // LD SP,T
       {0x21, 0x41, 0x00},        // LD HL,T+1
       {0xDD, 0x21, 0x40, 0x00},  // LD IX,T
       {0x3A, 0x40, 0x00},        // LD A,(T)
       {0x22, 0x40, 0x00},        // LD (T),HL
       {0xED, 0x7B, 0x40, 0x00},  // LD SP,(T)
       {0xC3, 0x00, 0x90},        // JP O
       {0x31, 0x00, 0x90},        // LD SP,O
       {0xFF},                    // RST R, a label further down
       {0x40, 0x00},              // DEFW T
       std::vector<uint8_t>(12, 0x00),
       {0xC9},                    // R: RET
       std::vector<uint8_t>(7, 0x00),
       {0x21, 0x40, 0x00},        // T: LD HL,T
       {0xC9}});
  image.marks[0x002A] = MarkWord;
  return end;
}

// Names that begin with a condition or with HL, IX or IY and "_", which z80asm reads as that word
// where the name opens an operand, and names close to them that it reads whole; the names of O,
// R and an address inside T (an EQU line) are the same with a digit added.
TEST_F(ExportRoundTrip, NamesThatBeginAsAConditionOrRegisterStandEverywhere) {
  MemoryImage image;
  const int32_t end = PlaceNameUses(image);
  for (const char* name : {"M_", "M_x", "Z_x", "NC_loop", "nz_1", "C_", "c_x", "P_x", "PO_x",
                           "pe_", "HL_x", "hl_", "IX_x", "iy_1", "AF_x", "SP_x", "BC_", "DE_x",
                           "A_x", "IXH_x", "I_", "R_x", "F_", "HLx", "M1", "_M", "x_M", "ZZ_"}) {
    SCOPED_TRACE(name);
    const std::string stem(name);
    const SymbolTable names = {{0x0038, {stem + "3"}}, {0x0040, {stem}},
                               {0x0042, {stem + "4"}}, {0x9000, {stem + "2"}}};
    ExpectRoundTrip(image, 0x0000, end, LabelChoice::CodeAndData, &names);
    if (HasFailure()) return;
  }
}

// The user has L0040 and L0040_ for other addresses: the export's own label of $0040 takes one
// "_" more than both.
TEST_F(ExportRoundTrip, OwnLabelStepsAroundEveryNameOfTheUsers) {
  MemoryImage image;
  const int32_t end = PlaceNameUses(image);
  const SymbolTable names = {{0x0000, {"L0040"}}, {0x0003, {"L0040_"}}};
  ExpectRoundTrip(image, 0x0000, end, LabelChoice::CodeAndData, &names);
  std::string source;
  ExportSource(image, 0x0000, end, {Dialect::Pasmo, LabelChoice::CodeAndData, nullptr, nullptr, &names},
               [&](std::string_view line) { source += std::string(line) + "\n"; });
  EXPECT_NE(source.find("\nL0040__:\n"), std::string::npos) << source;
}

// Every printable character and some that are not, traced as one text: the quote and the
// backslash, which both assemblers read as an escape inside quotes, must come back as they were.
TEST_F(ExportRoundTrip, TextsWithEveryCharacter) {
  MemoryImage image;
  std::vector<uint8_t> text;
  for (int byte = 0x20; byte <= 0x7E; ++byte) text.push_back(static_cast<uint8_t>(byte));
  text.insert(text.end(), {'\\', '\\', 'n', '"', '\\', 0x00, 0xC1});
  const int32_t end = PlaceInOrder(image, 0x8000, {text});
  image.MarkRange(0x8000, static_cast<uint16_t>(end - 1), MarkByte);
  AddressSet texts;
  for (int32_t address = 0x8000; address < end; ++address) texts.set(static_cast<std::size_t>(address));
  for (const DialectName& dialect : DialectNames) {
    SCOPED_TRACE(dialect.name);
    const ExportOptions options{dialect.dialect, LabelChoice::Code, nullptr, &texts};
    ExpectAssemblesBack(image, 0x8000, end, std::string(dialect.name),
                        Export(image, 0x8000, end, options));
  }
}

// ---- Random images -----------------------------------------------------------------------------

struct RandomCase {
  uint32_t seed;
  std::size_t size;
  int32_t start;
};

// 1 byte to 64 KiB, loaded at 0, at random places, and so high that they run to $FFFF.
RandomCase MakeRandomCase(uint32_t seed) {
  std::mt19937 generator(seed);
  const std::size_t size = 1 + generator() % 65536;
  const auto room = static_cast<uint32_t>(65536 - size);
  switch (seed % 4) {
    case 0: return {seed, size, 0};
    case 1: return {seed, size, static_cast<int32_t>(room)};
    default: return {seed, size, static_cast<int32_t>(generator() % (room + 1))};
  }
}

class RandomImages : public ExportRoundTrip, public ::testing::WithParamInterface<uint32_t> {};

// Names of the user's at random addresses, inside the range and out, some of them the export's
// own "L" names of other addresses and some that begin as a condition or HL does.
SymbolTable RandomNames(uint32_t seed) {
  std::mt19937 generator(seed);
  SymbolTable names;
  std::set<std::string> given;
  const std::string stems[] = {"name_", "M_", "hl_", "name_", "NC_"};
  for (int index = 0; index < 300; ++index) {
    const auto address = static_cast<uint16_t>(generator());
    const std::string name = index % 10 == 0 ? LabelName(static_cast<uint16_t>(generator()))
                                             : stems[index % 5] + std::to_string(index);
    if (given.insert(name).second) names[address].push_back(name);
  }
  return names;
}

// Every fifth image carries random marks, every other one labels data too, and every third
// has names of the user's.
TEST_P(RandomImages, AssembleBack) {
  for (uint32_t seed = GetParam(); seed < GetParam() + 25; ++seed) {
    const RandomCase test = MakeRandomCase(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(test.size) +
                 " bytes at " + HexWord(test.start));
    MemoryImage image;
    const std::vector<uint8_t> bytes = MakeRandomImage(seed, test.size);
    std::copy(bytes.begin(), bytes.end(), image.bytes.begin() + test.start);
    if (seed % 5 == 0) {
      std::mt19937 marks(seed);
      for (uint8_t& mark : image.marks) mark = marks() % 8 == 0 ? static_cast<uint8_t>(MarkByte + marks() % 2) : uint8_t{MarkCode};
    }
    const int32_t end = test.start + static_cast<int32_t>(test.size);
    const SymbolTable names = RandomNames(seed);
    ExpectRoundTrip(image, test.start, end,
                    seed % 2 == 0 ? LabelChoice::Code : LabelChoice::CodeAndData,
                    seed % 3 == 0 ? &names : nullptr);
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

// 8 blocks of 25 seeds, so that the blocks run side by side.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomImages, ::testing::Range(1u, 201u, 25u));

// ---- Random data -------------------------------------------------------------------------------

// Data as programs hold it, marked as the trace would mark it, with comments here and there.
struct DataImage {
  MemoryImage image;
  AddressSet texts;
  CommentMap comments;
  int32_t start = 0;
  int32_t end = 0;
};

enum class Piece { Fill, Text, Table, Bytes, Jump };

class DataImageMaker {
 public:
  explicit DataImageMaker(uint32_t seed) : random_(seed) {
    const uint32_t size = 512 + random_() % 3584;
    data_.start = static_cast<int32_t>(seed % 4 == 0 ? 0x10000 - size : random_() % (0x10000 - size));
    data_.end = data_.start + static_cast<int32_t>(size);
  }

  // Every kind of piece once, then pieces at random up to the end, which may cut the last.
  DataImage Make() {
    address_ = static_cast<uint32_t>(data_.start);
    for (int kind = 0; address_ < Stop(); ++kind) {
      const Piece piece = static_cast<Piece>(kind < 5 ? kind : random_() % 5);
      switch (piece) {
        case Piece::Fill: PutFill(); break;
        case Piece::Text: PutText(); break;
        case Piece::Table: PutTable(); break;
        case Piece::Bytes: PutBytes(); break;
        case Piece::Jump: PutJump(); break;
      }
    }
    for (int index = 0; index < 8; ++index) {
      data_.comments[static_cast<uint16_t>(data_.start + random_() % (Stop() - data_.start))] =
          "note " + std::to_string(index);
    }
    return std::move(data_);
  }

 private:
  uint32_t Stop() const { return static_cast<uint32_t>(data_.end); }

  void Put(uint8_t byte, Mark mark, bool text = false) {
    if (address_ >= Stop()) return;
    data_.image.bytes[address_] = byte;
    data_.image.marks[address_] = mark;
    data_.texts[address_] = text;
    ++address_;
  }

  uint16_t AddressInRange() { return static_cast<uint16_t>(data_.start + random_() % (Stop() - data_.start)); }

  void PutFill() {
    constexpr uint8_t Values[] = {0x00, 0xFF, 0x20, 0xE5, 0x76};
    const uint8_t value = random_() % 3 == 0 ? static_cast<uint8_t>(random_()) : Values[random_() % 5];
    for (uint32_t count = 1 + random_() % 300; count > 0; --count) Put(value, MarkByte);
  }

  // Quotes, backslashes and semicolons among letters, at times a last character with bit 7,
  // and one of the endings programs give texts.
  void PutText() {
    static const std::string Characters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefgh\"\\;:,.'$!?0123";
    static const std::vector<std::vector<uint8_t>> Endings = {
        {}, {0x00}, {0x0D, 0x00}, {0x0D, 0x0A, 0x00}, {'$'}, {0x0D, 0x0A, 0x0D}, {0x00, 0x00}};
    const uint32_t length = 1 + random_() % 60;
    for (uint32_t index = 0; index < length; ++index) {
      const auto character = static_cast<uint8_t>(Characters[random_() % Characters.size()]);
      const bool last = index + 1 == length;
      Put(last && random_() % 3 == 0 ? character | 0x80 : character, MarkByte, true);
    }
    for (uint8_t byte : Endings[random_() % Endings.size()]) Put(byte, MarkByte);
  }

  // Addresses in the image, and now and then one outside it.
  void PutTable() {
    for (uint32_t count = 2 + random_() % 11; count > 0; --count) {
      const uint16_t word = random_() % 8 == 0 ? static_cast<uint16_t>(random_()) : AddressInRange();
      Put(static_cast<uint8_t>(word), MarkWord);
      Put(static_cast<uint8_t>(word >> 8), MarkWord);
    }
  }

  void PutBytes() {
    for (uint32_t count = 1 + random_() % 20; count > 0; --count) {
      Put(static_cast<uint8_t>(random_()), MarkByte);
    }
  }

  // JP or CALL into the data: its label splits the statement there.
  void PutJump() {
    const uint16_t target = AddressInRange();
    Put(random_() % 2 == 0 ? 0xC3 : 0xCD, MarkCode);
    Put(static_cast<uint8_t>(target), MarkCode);
    Put(static_cast<uint8_t>(target >> 8), MarkCode);
  }

  std::mt19937 random_;
  DataImage data_;
  uint32_t address_ = 0;
};

class RandomData : public ExportRoundTrip, public ::testing::WithParamInterface<uint32_t> {};

// With data labels on every other image and where-from comments on every third; each source
// holds fill, a text and a list of words.
TEST_P(RandomData, AssemblesBack) {
  for (uint32_t seed = GetParam(); seed < GetParam() + 20; ++seed) {
    DataImage data = DataImageMaker(seed).Make();
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + HexWord(data.start) + " up to " +
                 std::to_string(data.end));
    ExportOptions options{Dialect::Pasmo, seed % 2 == 0 ? LabelChoice::Code : LabelChoice::CodeAndData,
                          &data.comments, &data.texts};
    options.whereFromComments = seed % 3 == 0;
    const std::string source = ExpectRoundTripWith(data.image, data.start, data.end, options);
    EXPECT_NE(source.find("        DEFS "), std::string::npos);
    EXPECT_NE(source.find("        DEFM "), std::string::npos);
    const std::size_t words = source.find("        DEFW ");
    EXPECT_NE(source.find(',', words), source.find('\r', words)) << "no list of words";
    if (HasFatalFailure() || HasNonfatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomData, ::testing::Values(1u, 21u));

// ---- The test programs, traced -----------------------------------------------------------------

// The traced export of each program, with data labels and where-from comments, gives back its
// bytes; the figures say how many lines of source its items took.
TEST_F(ExportRoundTrip, TracedProgramsAssembleBack) {
  std::vector<TracedProgram> programs = TracedPrograms(QUORVANE_TEST_PROGRAMS);
  programs.push_back({fs::path(QUORVANE_TESTS) / "export" / "monitor.asm", {}, {}});
  for (const TracedProgram& test : programs) {
    SCOPED_TRACE(test.source.filename().string());
    const AssembledProgram program = AssembleFile(test.source, folder_);
    ASSERT_TRUE(program.assembled) << program.messages;
    MemoryImage image;
    std::copy(program.bytes.begin(), program.bytes.end(), image.bytes.begin() + program.origin);
    const int32_t end = static_cast<int32_t>(program.End());
    const CodeTrace trace = TraceCode(image, AddressSet{}, RequestFor(test, program));
    ApplyTrace(trace, image, AddressSet{});
    const AddressSet texts = TextAddresses(trace);
    ExportOptions options{Dialect::Pasmo, LabelChoice::CodeAndData, nullptr, &texts};
    options.whereFromComments = true;
    const std::string source = ExpectRoundTripWith(image, program.origin, end, options);
    uint32_t items = 0;
    ForEachItem(image, program.origin, end, [&](const Item&) { return ++items != 0; });
    std::printf("%-12s %5zu bytes: %5td lines of source for %5u items\n",
                test.source.filename().c_str(), program.bytes.size(),
                std::count(source.begin(), source.end(), '\n'), items);
  }
}

// ---- A program of our own, through the batch tool ----------------------------------------------

// The symbols of a pasmo symbol file: "name EQU 0C000H" lines.
std::map<std::string, uint16_t> ReadSymbols(const fs::path& file) {
  std::map<std::string, uint16_t> symbols;
  std::ifstream lines(file);
  std::string name, equ, value;
  while (lines >> name >> equ >> value) {
    symbols[name] = static_cast<uint16_t>(std::stoul(value.substr(0, value.size() - 1), nullptr, 16));
  }
  return symbols;
}

// --byte and --word for every bytes_NAME .. end_bytes_NAME and words_NAME .. end_words_NAME.
std::vector<std::string> MarkOptions(const std::map<std::string, uint16_t>& symbols) {
  std::vector<std::string> options;
  for (const auto& [name, first] : symbols) {
    for (const std::string kind : {"bytes", "words"}) {
      const auto end = symbols.find("end_" + name);
      if (!name.starts_with(kind + "_") || end == symbols.end()) continue;
      options.push_back(kind == "bytes" ? "--byte" : "--word");
      options.push_back(std::to_string(first) + "-" + std::to_string(end->second - 1));
    }
  }
  return options;
}

// The "NAME EQU $8000" lines --symbols-out writes.
std::map<std::string, uint16_t> ReadSymbolsOut(const fs::path& file) {
  std::map<std::string, uint16_t> symbols;
  std::ifstream lines(file);
  std::string name, equ, value;
  while (lines >> name >> equ >> value) {
    symbols[name] = static_cast<uint16_t>(std::stoul(value.substr(1), nullptr, 16));
  }
  return symbols;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The monitor program as pasmo assembles it into folder, with the symbol file pasmo writes.
struct AssembledMonitor {
  fs::path binary;
  fs::path symbolFile;
  std::string bytes;  // empty when pasmo failed
  std::map<std::string, uint16_t> symbols;
};

AssembledMonitor AssembleMonitor(const fs::path& folder) {
  const fs::path program = fs::path(QUORVANE_TESTS) / "export" / "monitor.asm";
  AssembledMonitor monitor{folder / "monitor.bin", folder / "monitor.sym", "", {}};
  const std::string command = "pasmo " + Quoted(program) + " " + Quoted(monitor.binary) + " " +
                              Quoted(monitor.symbolFile) + " >/dev/null";
  if (std::system(command.c_str()) != 0) return monitor;
  monitor.bytes = ReadWholeFile(monitor.binary);
  monitor.symbols = ReadSymbols(monitor.symbolFile);
  return monitor;
}

TEST_F(ExportRoundTrip, OwnProgramThroughTheBatchTool) {
  const AssembledMonitor monitor = AssembleMonitor(folder_);
  ASSERT_FALSE(monitor.bytes.empty());
  const fs::path& binary = monitor.binary;
  const std::string& original = monitor.bytes;
  const std::map<std::string, uint16_t>& symbols = monitor.symbols;
  const std::vector<std::string> marks = MarkOptions(symbols);
  ASSERT_EQ(marks.size(), 2u * 5);

  for (const std::string& assembler : AssemblerNames()) {
    for (const std::string labels : {"code", "data"}) {
      SCOPED_TRACE(assembler + " with " + labels + " labels");
      const fs::path source = folder_ / ("monitor-" + labels + "." + assembler);
      std::string command = "timeout 60 " + std::string(QUORVANE_CLI) + " --export " + assembler + " --labels " +
                            labels + " -o " + Quoted(source);
      for (const std::string& option : marks) command += " " + option;
      ASSERT_EQ(std::system((command + " " + Quoted(binary)).c_str()), 0) << command;
      const std::string text = ReadWholeFile(source);
      const Assembly assembly = Assemble(assembler, source, folder_);
      ASSERT_TRUE(assembly.succeeded) << assembly.messages;
      EXPECT_EQ(std::string(assembly.bytes.begin(), assembly.bytes.end()), original);
      EXPECT_EQ(TargetsLeftAsNumbers(text, 0, original.size()), std::vector<std::string>{});
      // Every routine and loop the program calls or jumps to carries a label, and so do the
      // restarts; with data labels the texts and variables the loads name do too.
      for (const char* routine : {"init", "putc", "puts", "getc", "print_hex", "nibble", "sum",
                                  "wait", "unknown"}) {
        EXPECT_NE(text.find(LabelName(symbols.at(routine)) + ":"), std::string::npos) << routine;
      }
      EXPECT_NE(text.find("RST L0008"), std::string::npos);
      for (const char* data : {"text_prompt", "ticks", "start_address", "handlers"}) {
        EXPECT_EQ(text.find(LabelName(symbols.at(data)) + ":") != std::string::npos,
                  labels == "data")
            << data;
      }
      // The jump table names its handlers when data is labelled.
      EXPECT_EQ(text.find("DEFW " + LabelName(symbols.at("checksum"))) != std::string::npos,
                labels == "data");
    }
  }
}

// The symbol file pasmo writes for the program names the export: every routine by its own name,
// and the source still assembles to the program with both assemblers. --symbols-out gives
// back every name at its address.
TEST_F(ExportRoundTrip, OwnProgramNamedByItsSymbolFile) {
  const AssembledMonitor monitor = AssembleMonitor(folder_);
  ASSERT_FALSE(monitor.bytes.empty());
  const fs::path& binary = monitor.binary;
  const fs::path& symbolFile = monitor.symbolFile;
  const std::string& original = monitor.bytes;
  const std::map<std::string, uint16_t>& symbols = monitor.symbols;
  for (const std::string& assembler : AssemblerNames()) {
    SCOPED_TRACE(assembler);
    const fs::path source = folder_ / ("monitor-named." + assembler);
    const fs::path labelsOut = folder_ / ("monitor-named-" + assembler + ".sym");
    std::string command = "timeout 60 " + std::string(QUORVANE_CLI) + " --export " + assembler +
                          " --labels data --symbols " + Quoted(symbolFile) + " --symbols-out " +
                          Quoted(labelsOut) + " -o " + Quoted(source);
    for (const std::string& option : MarkOptions(symbols)) command += " " + option;
    ASSERT_EQ(std::system((command + " " + Quoted(binary)).c_str()), 0) << command;
    const Assembly assembly = Assemble(assembler, source, folder_);
    ASSERT_TRUE(assembly.succeeded) << assembly.messages;
    EXPECT_EQ(std::string(assembly.bytes.begin(), assembly.bytes.end()), original);
    const std::string text = ReadWholeFile(source);
    for (const char* routine : {"init", "putc", "puts", "getc", "print_hex", "nibble", "sum"}) {
      EXPECT_NE(text.find(std::string(routine) + ":"), std::string::npos) << routine;
      EXPECT_EQ(text.find(LabelName(symbols.at(routine)) + ":"), std::string::npos) << routine;
    }
    EXPECT_NE(text.find("JP putc"), std::string::npos);
    const std::map<std::string, uint16_t> written = ReadSymbolsOut(labelsOut);
    for (const auto& [name, address] : symbols) {
      const auto entry = written.find(name);
      ASSERT_NE(entry, written.end()) << name;
      EXPECT_EQ(entry->second, address) << name;
    }
  }
}

}  // namespace
