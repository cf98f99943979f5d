#include <algorithm>

#include "tests/workspace/workspace_fixture.h"

namespace {

class AnnotationsTest : public WorkspaceTest {
 protected:
  // Drops a file holding bytes and returns the listing built from it.
  std::vector<std::string> DropBytes(int32_t start, const std::string& bytes) {
    session.start = start;
    DropImage(desktop, File("program.bin", bytes).string());
    return ListingLines();
  }

  static int IndexOfAddress(const std::string& address) {
    for (int index = 0; index < ListingCount(); ++index) {
      if (ListingLine(index).substr(0, 4) == address) return index;
    }
    return -1;
  }

  long MarkedAddresses() const {
    const MarkMap& marks = session.image.marks;
    return std::count_if(marks.begin(), marks.end(), [](uint8_t mark) { return mark != MarkCode; });
  }
};

struct AddressCase {
  const char* line;
  uint16_t address;
};

void PrintTo(const AddressCase& line, std::ostream* out) { *out << '"' << line.line << '"'; }

class MarkAddressTable : public AnnotationsTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(MarkAddressTable, MarksTheAddressAtTheStartOfTheLine) {
  ShowLines({"0000 NOP", GetParam().line, "0002 NOP"}, 1);
  MarkSelectedLine(desktop, MarkWord);
  EXPECT_EQ(session.image.marks[GetParam().address], MarkWord);
  EXPECT_EQ(MarkedAddresses(), 1);
  EXPECT_EQ(ListingSelected(), 1);
  EXPECT_EQ(ListingLine(1), GetParam().line) << "marking changes no line";
}

// Reading stops at the fourth character or at the first one that is no hex digit.
const AddressCase AddressCases[] = {
    {"0100 NOP", 0x0100},
    {"FFFF NOP", 0xFFFF},
    {"abcd NOP", 0xABCD},
    {"ABCDE", 0xABCD},
    {"0003 DD 36 05 07   LD (IX+$05),$07", 0x0003},
    {"1F", 0x001F},
    {"12G4 NOP", 0x0012},
    {"NOP;mine", 0x0000},
    {"", 0x0000},
};

INSTANTIATE_TEST_SUITE_P(Lines, MarkAddressTable, ::testing::ValuesIn(AddressCases));

// $00FE: NOP, NOP; $0100: LD A,$01; $0102: LD (IX+$05),$07; $0106: NOP
const std::string Program("\x00\x00\x3E\x01\xDD\x36\x05\x07\x00", 9);

class MarkLayoutTable : public AnnotationsTest, public ::testing::WithParamInterface<LineFormat> {};

TEST_P(MarkLayoutTable, MarkedLineIsListedAsDataAtTheNextDisassembly) {
  session.format = GetParam();
  const std::vector<std::string> asCode = DropBytes(0x00FE, Program);
  ASSERT_EQ(asCode.size(), 5u);

  ListingSelect(IndexOfAddress("0100"));
  MarkSelectedLine(desktop, MarkByte);
  EXPECT_EQ(ListingLines(), asCode) << "a mark shows only at the next disassembly";
  RebuildListing(desktop);
  ASSERT_NE(IndexOfAddress("0101"), -1) << "decoding goes on behind the byte";
  EXPECT_NE(ListingLine(IndexOfAddress("0100")).find("DEFB $3E"), std::string::npos);

  ListingSelect(IndexOfAddress("0100"));
  MarkSelectedLine(desktop, MarkCode);
  RebuildListing(desktop);
  EXPECT_EQ(ListingLines(), asCode);

  // The line of an indexed instruction carries the address of its prefix byte.
  ListingSelect(IndexOfAddress("0102"));
  MarkSelectedLine(desktop, MarkByte);
  EXPECT_EQ(session.image.marks[0x0102], MarkByte);
  RebuildListing(desktop);
  EXPECT_NE(ListingLine(IndexOfAddress("0102")).find("DEFB $DD"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MarkLayoutTable,
                         ::testing::Values(FormatNoBytes, FormatBytesAsComments,
                                           FormatBytesAfterAddress));

TEST_F(AnnotationsTest, WordMarkOnTheTopAddressTakesItsHighByteFromZero) {
  session.image.bytes[0x0000] = 0x12;
  EXPECT_EQ(DropBytes(0xFFFF, std::string(1, '\0')), std::vector<std::string>{"FFFF NOP"});
  ListingSelect(0);
  MarkSelectedLine(desktop, MarkWord);
  EXPECT_EQ(session.image.marks[0xFFFF], MarkWord);
  RebuildListing(desktop);
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"FFFF DEFW $1200"});
}

TEST_F(AnnotationsTest, WithoutASelectedLineNothingHappens) {
  ShowLines({"0100 NOP;note"}, -1);
  MarkSelectedLine(desktop, MarkByte);
  ScriptAnswer("ignored");
  EditComment(desktop);
  EXPECT_EQ(MarkedAddresses(), 0);
  EXPECT_TRUE(Headless().boxes.empty());
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0100 NOP;note"});
}

struct CommentCase {
  const char* line;
  const char* answer;
  const char* proposed;
  const char* result;
};

void PrintTo(const CommentCase& comment, std::ostream* out) {
  *out << '"' << comment.line << "\" answered \"" << comment.answer << '"';
}

class CommentTable : public AnnotationsTest, public ::testing::WithParamInterface<CommentCase> {};

TEST_P(CommentTable, ProposesTheTextBehindTheFirstSemicolonAndReplacesIt) {
  const CommentCase& comment = GetParam();
  ShowLines({"0000 NOP", comment.line, "0002 NOP;other"}, 1);
  ScriptAnswer(comment.answer);
  EditComment(desktop);

  ASSERT_EQ(Headless().boxes.size(), 1u);
  const BoxRecord& box = Headless().boxes[0];
  EXPECT_EQ(box.kind, "input");
  EXPECT_EQ(box.title, "Comment");
  EXPECT_EQ(box.prompt, "Make your comment:");
  EXPECT_EQ(box.proposed, comment.proposed);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"0000 NOP", comment.result, "0002 NOP;other"}));
  EXPECT_EQ(ListingSelected(), 1);
}

const CommentCase CommentCases[] = {
    {"0000 NOP", "start", "", "0000 NOP;start"},
    {"0000 NOP;start", "begin", "start", "0000 NOP;begin"},
    {"0100 DEFB $41;A", "letter", "A", "0100 DEFB $41;letter"},
    {"0000 LD A,$01 ; 3E 01 ", "load", " 3E 01 ", "0000 LD A,$01 ;load"},
    {"0000 NOP;", "x", "", "0000 NOP;x"},
    {"0000 NOP", " ", "", "0000 NOP; "},
    {"0000 NOP", "a;b", "", "0000 NOP;a;b"},
    {"0000 NOP;a;b", "c", "a;b", "0000 NOP;c"},
    {"0000 NOP", "\xC3\xA4", "", "0000 NOP;\xC3\xA4"},
    // An empty answer is a cancel: a comment cannot be removed.
    {"0000 NOP;start", "", "start", "0000 NOP;start"},
    {"0000 NOP", "", "", "0000 NOP"},
};

INSTANTIATE_TEST_SUITE_P(Lines, CommentTable, ::testing::ValuesIn(CommentCases));

TEST_F(AnnotationsTest, RebuildLosesCommentsAndKeepsMarksSetOnEditedLines) {
  DropBytes(0x0000, std::string("\x00\x41\x00", 3));
  ListingSelect(1);
  ScriptAnswer("data");
  EditComment(desktop);
  ASSERT_EQ(ListingLine(1), "0001 LD B,C;data");
  MarkSelectedLine(desktop, MarkByte);

  RebuildListing(desktop);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"0000 NOP", "0001 DEFB $41;A", "0002 NOP"}));
}

using Lines = std::vector<std::string>;

// With comments kept, each goes back on the line of its address; one whose address no longer
// starts a line shows on the line before it, and is back in its place once its address starts
// a line again.
TEST_F(AnnotationsTest, KeptCommentsFollowTheirAddressesThroughDisassemble) {
  DropBytes(0x8000, "\xAF\x3E\x05\xC9");  // XOR A / LD A,$05 / RET
  desktop.keepComments = !desktop.keepComments;
  ListingSelect(1);
  ScriptAnswer("five");
  EditComment(desktop);
  ListingSelect(2);
  ScriptAnswer("done");
  EditComment(desktop);
  ListingSelect(0);
  MarkSelectedLine(desktop, MarkWord);
  RebuildListing(desktop);
  EXPECT_EQ(ListingLines(),
            (Lines{"8000 DEFW $3EAF;moved from $8001: five", "8002 DEC B", "8003 RET;done"}));

  ListingSelect(0);
  MarkSelectedLine(desktop, MarkCode);
  RebuildListing(desktop);
  EXPECT_EQ(ListingLines(), (Lines{"8000 XOR  A", "8001 LD A,$05;five", "8003 RET;done"}));

  desktop.keepComments = !desktop.keepComments;
  RebuildListing(desktop);
  EXPECT_EQ(ListingLines(), (Lines{"8000 XOR  A", "8001 LD A,$05", "8003 RET"}));
  EXPECT_TRUE(session.comments.empty());
}

// A box may hand over pasted text with its line breaks: the line shows them as escapes and
// stays one line, the session keeps the text as it came, and a rebuild shows it the same way.
TEST_F(AnnotationsTest, PastedLineBreaksStayOnTheCommentsLine) {
  DropBytes(0x8000, "\xAF\xC9");  // XOR A / RET
  desktop.keepComments = !desktop.keepComments;
  ListingSelect(0);
  ScriptAnswer("clear A\r\n        NOP");
  EditComment(desktop);
  const Lines shown = {"8000 XOR  A;clear A\\r\\n        NOP", "8001 RET"};
  EXPECT_EQ(ListingLines(), shown);
  EXPECT_EQ(session.comments.at(0x8000), "clear A\r\n        NOP");
  RebuildListing(desktop);
  EXPECT_EQ(ListingLines(), shown);
}

// The user's comment is kept over the note of a trace that loses the flow there.
TEST_F(AnnotationsTest, KeptCommentStaysWhereTheTraceLosesTheFlow) {
  DropBytes(0x8000, "\xE9");  // JP (HL)
  ListingSelect(0);
  ScriptAnswer("dispatch");
  EditComment(desktop);
  desktop.keepComments = !desktop.keepComments;
  TraceListing(desktop);
  EXPECT_EQ(ListingLines(), (Lines{"8000 JP (HL);dispatch"}));

  desktop.keepComments = !desktop.keepComments;
  TraceListing(desktop);
  EXPECT_EQ(ListingLines(),
            (Lines{"8000 JP (HL);flow lost: jump to an address computed at run time"}));
}

}  // namespace
