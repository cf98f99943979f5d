/*
 * Tests the project text format: a Project is written to text and read back byte for byte. The
 * tests also cover CR LF line ends and a byte-order mark, the optional loader line, and image
 * paths resolved from the project file's folder. A table of malformed files must each be refused
 * with its line-numbered message and leave the target unchanged. Further tests cover UTF-8
 * boundary sequences, where user and traced marks and texts may stand, and marks turned into runs
 * and back. FullText and FullProject describe one project, and WithLine and WithLinesBeforeStart
 * derive faulty texts from FullText line by line.
 */
#include <gtest/gtest.h>

#include "workspace/project_file.h"

namespace {

// Every statement, a path and a comment that need escapes, two names at one address.
const char* const FullText =
    "quorvane-project 1\n"
    "image \"roms/g\\\"ame\\\\1\\xFF.rom\"\n"
    "size 16384\n"
    "sha256 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef\n"
    "start $8000\n"
    "layout bytes-as-comments\n"
    "mark byte $8000-$80FF\n"
    "mark code $8100\n"
    "traced word $8110-$811F\n"
    "text $8120-$812F\n"
    "entry $8200\n"
    "entry $0038\n"
    "arguments $0008:byte\n"
    "arguments $1234:bytes:3\n"
    "arguments $0018:string\n"
    "label $8000 START\n"
    "label $8000 Main_loop\n"
    "label $8003 wait\n"
    "comment $8003 \"Wait for a key; then \\t go \\x01 on: \xC3\xA9t\xC3\xA9\"\n"
    "comment $FFFF \"last\"\n";

// Builds in memory exactly what FullText says, field for field, so a write must give FullText and
// a read must give this.
Project FullProject() {
  Project project;
  project.imagePath = "roms/g\"ame\\1\xFF.rom";
  project.imageSize = 16384;
  project.imageSha256 = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  project.start = 0x8000;
  project.format = FormatBytesAsComments;
  // A one-address range such as {0x8100, 0x8100} is written as "mark code $8100", without a "-end"
  // part.
  project.userMarks = {{{0x8000, 0x80FF}, MarkByte}, {{0x8100, 0x8100}, MarkCode}};
  project.tracedMarks = {{{0x8110, 0x811F}, MarkWord}};
  project.texts = {{0x8120, 0x812F}};
  project.entries = {0x8200, 0x0038};
  // "$0008:byte" stands for a Bytes rule of count 1 and is written back from it; the string rule
  // leaves the count at its default.
  project.arguments = {{0x0008, ArgumentKind::Bytes, 1},
                       {0x1234, ArgumentKind::Bytes, 3},
                       {0x0018, ArgumentKind::String}};
  // Names at one address keep their order, so START is written before Main_loop on two label
  // lines.
  project.labels = {{0x8000, {"START", "Main_loop"}}, {0x8003, {"wait"}}};
  // The tab and 0x01 are written as \t and \x01 escapes, while the UTF-8 bytes of the accented
  // letters stay raw.
  project.comments = {{0x8003, "Wait for a key; then \t go \x01 on: \xC3\xA9t\xC3\xA9"},
                      {0xFFFF, "last"}};
  return project;
}

// Write, read, then write again: the text must be exact output and a fixed point of a read
// followed by a write.
TEST(ProjectFile, WritesAndReadsBackEveryStatement) {
  EXPECT_EQ(WriteProjectText(FullProject()), FullText);
  Project read;
  std::string error;
  ASSERT_TRUE(ReadProjectText(FullText, read, error)) << error;
  EXPECT_EQ(read, FullProject());
  EXPECT_EQ(WriteProjectText(read), FullText);
}

// A start below memory is kept as it is and written in decimal, not as a $hex address.
TEST(ProjectFile, StartOutsideMemoryAndCrLfLines) {
  Project project = FullProject();
  project.start = -5;
  std::string text = WriteProjectText(project);
  EXPECT_NE(text.find("\nstart -5\n"), std::string::npos);
  // A checkout that turned the line ends into CR LF still reads.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
    text.insert(at, "\r");
  }
  Project read;
  std::string error;
  ASSERT_TRUE(ReadProjectText(text, read, error)) << error;
  EXPECT_EQ(read, project);
  // As an editor may save it: with a byte-order mark.
  Project marked;
  // EF BB BF is the UTF-8 byte-order mark, put in front of the first line.
  ASSERT_TRUE(ReadProjectText("\xEF\xBB\xBF" + text, marked, error)) << error;
  EXPECT_EQ(marked, project);
}

// A project without a loader line was read as raw bytes, as every project before the line was.
TEST(ProjectFile, LoaderLineOnlyForAnImageReadByAContainersLoader) {
  // A project with the default loader writes no loader line at all; a container loader writes its
  // line just before start.
  EXPECT_EQ(WriteProjectText(FullProject()).find("loader"), std::string::npos);
  Project project = FullProject();
  project.loader = Container::Tap;
  const std::string text = WriteProjectText(project);
  EXPECT_NE(text.find("\nloader tap\nstart $8000\n"), std::string::npos) << text;
  Project read;
  std::string error;
  ASSERT_TRUE(ReadProjectText(text, read, error)) << error;
  EXPECT_EQ(read, project);
}

// Relative to the project's folder, split at '/' alone.
TEST(ProjectFile, ImagePathFromTheProjectsFolder) {
  // Each case is {image path, project path} and the expected result. Only '/' separates folders,
  // so a project named "my\project.qvp" has no folder, and a backslash in the image path stays
  // part of the name.
  const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
      {{"rom.bin", "/work/p.qvp"}, "/work/rom.bin"},
      {{"../roms/rom.bin", "/work/projects/p.qvp"}, "/work/roms/rom.bin"},
      {{"/abs/rom.bin", "/work/p.qvp"}, "/abs/rom.bin"},
      {{"rom.bin", "p.qvp"}, "rom.bin"},
      {{"rom.bin", "my\\project.qvp"}, "rom.bin"},
      {{"a\\rom.bin", "/work/p.qvp"}, "/work/a\\rom.bin"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(ProjectImagePath(given.first, given.second), expected) << given.second;
  }
}

// One row of the malformed table: the test's name, the text to read and the exact error expected.
struct MalformedCase {
  const char* name;
  std::string text;
  const char* error;
};

// Lets gtest print a failing parameter by its name instead of by its bytes.
void PrintTo(const MalformedCase& malformed, std::ostream* out) { *out << malformed.name; }

// The full text with line number `line` (from 1) replaced by replacement ("" drops it).
std::string WithLine(int line, const std::string& replacement) {
  std::string text = FullText;
  std::size_t begin = 0;
  for (int index = 1; index < line; ++index) begin = text.find('\n', begin) + 1;
  const std::size_t end = text.find('\n', begin) + 1;
  return text.replace(begin, end - begin, replacement.empty() ? "" : replacement + "\n");
}

class MalformedProject : public ::testing::TestWithParam<MalformedCase> {};

// The start of 1 differs from every start in the table's texts, so a read that wrote part of the
// project before failing would show up.
TEST_P(MalformedProject, IsRefusedWithItsLineAndChangesNothing) {
  Project project = FullProject();
  project.start = 1;
  const Project before = project;
  std::string error;
  EXPECT_FALSE(ReadProjectText(GetParam().text, project, error));
  EXPECT_EQ(error, GetParam().error);
  EXPECT_EQ(project, before);
}

// A string copy of FullText so that the cut-short cases can use find and substr.
const std::string Full = FullText;

std::string WithLinesBeforeStart(const std::string& lines) {
  std::string text = FullText;
  return text.insert(text.find("start $8000"), lines);
}

const MalformedCase MalformedCases[] = {
    {"Empty", "", "line 1: the file ends before its \"quorvane-project\" statement: it is cut short"},
    {"NoHeader", WithLine(1, ""), "line 1: not a project file: it must begin with \"quorvane-project 1\""},
    {"OtherVersion", WithLine(1, "quorvane-project 2"),
     "line 1: a project of version \"2\", which this program does not read"},
    {"CutInALine", Full.substr(0, Full.find("$8003 wait") + 3), "line 18: no line end: the file is cut short"},
    {"CutBeforeStart", Full.substr(0, Full.find("start")),
     "line 5: the file ends before its \"start\" statement: it is cut short"},
    {"NulByte", WithLine(3, std::string("size 1\0", 7)), "line 3: binary content (a NUL byte), not a project file"},
    {"NotUtf8", WithLine(2, "image \"a\xFF\""), "line 2: bytes that are not UTF-8 text, not a project file"},
    // A two-byte form of what one byte holds: C0 AF would read as '/', C1 BF as DEL.
    {"OverlongC0", WithLine(2, "image \"a\xC0\xAF\""), "line 2: bytes that are not UTF-8 text, not a project file"},
    {"OverlongC1", WithLine(20, "comment $FFFF \"\xC1\xBF\""), "line 20: bytes that are not UTF-8 text, not a project file"},
    {"UnknownStatement", WithLine(11, "bookmark $8000"), "line 11: unknown statement \"bookmark\""},
    {"UnknownLoader", WithLinesBeforeStart("loader cassette\n"),
     "line 5: unknown loader \"cassette\" (raw, msx-rom, bload, com, sna, z80, tap or hex)"},
    {"SecondLoader", WithLinesBeforeStart("loader tap\nloader hex\n"),
     "line 6: a second \"loader\" statement"},
    {"LoaderAfterStart", WithLine(6, "loader tap"),
     "line 6: \"loader\" stands after the statements that follow it"},
    {"EmptyLine", WithLine(11, " "), "line 11: unknown statement \"\""},
    {"AddressOutOfRange", WithLine(11, "entry $10000"), "line 11: address $10000 is out of range ($0000 to $FFFF)"},
    {"NotAnAddress", WithLine(11, "entry 8000"), "line 11: \"8000\" is not an address ($hex)"},
    {"RangeBackwards", WithLine(7, "mark byte $80FF-$8000"), "line 7: range $80FF-$8000 ends before it starts"},
    {"RangesOverlap", WithLine(8, "mark code $80FF-$8100"),
     "line 8: range $80FF-$8100 does not follow $8000-$80FF: ranges go by address and do not overlap"},
    {"UnknownMark", WithLine(7, "mark text $8000"), "line 7: unknown mark \"text\" (code, byte, word)"},
    {"TracedCode", WithLine(9, "traced code $8110"), "line 9: a trace marks only byte and word data"},
    {"UnknownLayout", WithLine(6, "layout wide"),
     "line 6: unknown layout \"wide\" (no-bytes, bytes-as-comments, bytes-after-address)"},
    {"BadSize", WithLine(3, "size -1"), "line 3: \"-1\" is not a size in bytes"},
    {"BadSha256", WithLine(4, "sha256 0123"), "line 4: the SHA-256 must be 64 lower-case hexadecimal digits"},
    {"SecondSize", WithLine(4, "size 2"), "line 4: a second \"size\" statement"},
    {"MissingSize", WithLine(3, ""), "line 3: the \"size\" statement is missing before this line"},
    {"OutOfOrder", WithLine(11, "label $0000 first"),
     "line 12: \"entry\" stands after the statements that follow it"},
    {"DuplicateLabel", WithLine(18, "label $8003 START"), "line 18: the label \"START\" is given twice"},
    {"LabelNoAssemblerTakes", WithLine(18, "label $8003 ld"),
     "line 18: \"ld\" is not a name both assemblers take as a label"},
    {"LabelsUnsorted", WithLine(18, "label $7FFF wait"),
     "line 18: $7FFF does not follow $8000: the lines go by address"},
    {"TwoCommentsOneAddress", WithLine(20, "comment $8003 \"again\""),
     "line 20: $8003 does not follow $8003: the lines go by address, one a line"},
    {"UnclosedString", WithLine(20, "comment $FFFF \"last"), "line 20: a string without its closing quote"},
    {"UnknownEscape", WithLine(20, "comment $FFFF \"\\q\""), "line 20: unknown escape \\q in a string"},
    {"RawControlCharacter", WithLine(20, "comment $FFFF \"a\tb\""),
     "line 20: a control character in a string (write it as \\xHH)"},
    {"TextBehindString", WithLine(20, "comment $FFFF \"last\" more"), "line 20: unexpected \"more\" at the end"},
    {"BadRule", WithLine(13, "arguments $0008:dword"),
     "line 13: \"$0008:dword\" is not a rule (ADDR:byte, word, bytes:COUNT or string)"},
    // The user's marks win over a trace's: one on the other is a contradiction, at either end.
    {"TracedFromAUsersMark", WithLine(9, "traced word $8100-$811F"),
     "line 9: range $8100-$811F overlaps the user's mark at $8100: a trace leaves the user's "
     "marks alone"},
    {"TracedUpToAUsersMark", WithLine(9, "traced byte $7F00-$8000"),
     "line 9: range $7F00-$8000 overlaps the user's mark at $8000: a trace leaves the user's "
     "marks alone"},
    {"TracedCodeOverAUsersRange", WithLine(7, "mark code $8000-$8007\ntraced byte $8000-$8002"),
     "line 8: range $8000-$8002 overlaps the user's mark at $8000: a trace leaves the user's "
     "marks alone"},
    {"UserTextOnCode", WithLine(10, "text $8120-$812F\nuser-text $80FF-$8100"),
     "line 11: text $80FF-$8100 stands on no byte mark of the user's at $8100"},
    {"UserTextOnTracedData", WithLine(10, "text $8120-$812F\nuser-text $8110"),
     "line 11: text $8110 stands on no byte mark of the user's at $8110"},
};

// Names each instance after its case's name, so those names must be unique and usable as gtest
// names.
INSTANTIATE_TEST_SUITE_P(Cases, MalformedProject, ::testing::ValuesIn(MalformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// UTF-8 at its boundaries, on both sides: a line holding bytes that are not UTF-8 is refused,
// and a string holding them is written with them escaped, as \xHH, and reads back the same.
TEST(ProjectFile, Utf8AtItsBoundaries) {
  // A byte sequence and whether it is valid UTF-8; the table pairs sequences on either side of
  // each boundary.
  struct Sequence {
    const char* name;
    std::string bytes;
    bool utf8;
  };
  const Sequence sequences[] = {
      {"last of ASCII", "\x7F", true},
      {"stray continuation", "\x80", false},
      {"overlong two bytes", "\xC1\xBF", false},
      {"first of two bytes", "\xC2\x80", true},
      {"last of two bytes", "\xDF\xBF", true},
      {"no continuation", "\xC2\x41", false},
      {"overlong three bytes", "\xE0\x9F\xBF", false},
      {"first of three bytes", "\xE0\xA0\x80", true},
      {"below the surrogates", "\xED\x9F\xBF", true},
      {"first surrogate", "\xED\xA0\x80", false},
      {"last surrogate", "\xED\xBF\xBF", false},
      {"above the surrogates", "\xEE\x80\x80", true},
      {"cut short", "\xE2\x80", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"first of four bytes", "\xF0\x90\x80\x80", true},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
      {"lead byte FF", "\xFF", false},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    const std::string raw = "comment $FFFF \"" + sequence.bytes + "\"";
    Project read;
    std::string error;
    // Reading the raw line succeeds exactly when the bytes are UTF-8.
    EXPECT_EQ(ReadProjectText(WithLine(20, raw), read, error), sequence.utf8) << error;
    if (!sequence.utf8) {
      EXPECT_EQ(error, "line 20: bytes that are not UTF-8 text, not a project file");
    }
    Project project = FullProject();
    // On writing, valid bytes appear raw and invalid ones as \xHH escapes, so the raw line is
    // found only for valid ones; either way the text reads back equal.
    project.comments[0xFFFF] = sequence.bytes;
    const std::string text = WriteProjectText(project);
    EXPECT_EQ(text.find(raw) != std::string::npos, sequence.utf8) << text;
    ASSERT_TRUE(ReadProjectText(text, read, error)) << error;
    EXPECT_EQ(read, project);
  }
}

// Right beside the user's marks a trace's may stand, and a user's text may fill a byte mark; a
// trace's text stands on anything, since a mark set later leaves it.
TEST(ProjectFile, MarksBesideTheUsersMarksAndTextsOnThem) {
  Project project = FullProject();
  // The traced byte run ends at $7FFF, just before the user's byte mark at $8000. The traced word
  // run starts at $8101, just after the user's code mark at $8100. Both are allowed because they
  // touch but do not overlap.
  project.tracedMarks = {{{0x7F00, 0x7FFF}, MarkByte}, {{0x8101, 0x811F}, MarkWord}};
  // A trace's text may span the user's marks and traced data alike.
  project.texts = {{0x8000, 0x8120}};
  // The user's texts sit at both ends of the user's byte mark $8000-$80FF.
  project.userTexts = {{0x8000, 0x8000}, {0x80FF, 0x80FF}};
  const std::string text = WriteProjectText(project);
  Project read;
  std::string error;
  ASSERT_TRUE(ReadProjectText(text, read, error)) << error;
  EXPECT_EQ(read, project);
}

// An address in the user set that the image leaves unmarked comes out as a code run, as $0020 does
// in the expected list.
TEST(ProjectFile, MarksAndTextsAsRunsAndBack) {
  MemoryImage image;
  AddressSet user;
  image.MarkRange(0x10, 0x12, MarkByte);
  image.MarkRange(0x13, 0x14, MarkWord);
  image.MarkRange(0xFFFE, 0xFFFF, MarkByte);
  for (uint32_t address : {0x10u, 0x11u, 0x12u, 0x13u, 0x14u, 0x20u, 0xFFFEu, 0xFFFFu}) user.set(address);
  const std::vector<MarkedRange> runs = MarkRuns(image, user);
  const std::vector<MarkedRange> expected = {{{0x10, 0x12}, MarkByte},
                                             {{0x13, 0x14}, MarkWord},
                                             {{0x20, 0x20}, MarkCode},
                                             {{0xFFFE, 0xFFFF}, MarkByte}};
  EXPECT_EQ(runs, expected);
  MemoryImage applied;
  AddressSet marked;
  // Applying the runs must rebuild both the image's marks and the set of user-marked addresses.
  ApplyMarkedRanges(runs, applied, marked);
  EXPECT_EQ(applied.marks, image.marks);
  EXPECT_EQ(marked, user);
  EXPECT_EQ(AddressesIn(AddressRuns(user)), user);
  // The user's addresses form three runs: $10-$14, $20, and $FFFE-$FFFF.
  EXPECT_EQ(AddressRuns(user).size(), 3u);
}

}  // namespace
