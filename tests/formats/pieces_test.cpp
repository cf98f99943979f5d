// Formats that place their bytes piece by piece (HEX records, tape blocks) fill memory the same
// whatever the order of the pieces in the file: pieces that touch or overlap are one segment, a
// byte loaded twice must be the same both times, and a tape's header is one only when data
// follows it.
#include <gtest/gtest.h>

#include "tests/formats/formats_fixture.h"

namespace {

// The label is handed to SCOPED_TRACE, so a failing case names itself; segments are the expected
// result in address order, each a start address with its bytes.
struct PiecesCase {
  const char* what;
  Bytes file;
  std::vector<Segment> segments;
};

// Reads each file through ReadOrFail, so a refusal fails the test and the comparison then meets an
// empty image; it also demands no notes, so a file that loads but skips some piece still fails
// here.
void ExpectSegments(Container format, const std::vector<PiecesCase>& cases) {
  for (const PiecesCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ContainerImage image = ReadOrFail(format, c.file);
    EXPECT_EQ(image.segments, c.segments);
    EXPECT_TRUE(image.notes.empty());
  }
}

// HexRecord already ends each record with CR LF, so records are simply run together; the type 1
// end record is appended because a file without one is refused as truncated.
Bytes HexFile(std::initializer_list<std::string> records) {
  std::string text;
  for (const std::string& record : records) text += record;
  return Text(text + HexRecord(1, 0, {}));
}

// The first case is written out by hand with bare LF line ends; each checksum is the two's
// complement of the byte sum, e.g. 01+00+02+00+12 = $15 gives $EB. In the one-byte-apart case
// $8FFF holds one byte and ends at $9000, so $9001 starts a separate segment. The last two cases
// check the edges: $FFFE plus 2 bytes ends exactly at $10000 and is accepted, and a record with no
// data adds no segment.
TEST(Pieces, HexRecordsJoinInAddressOrderWhateverTheirOrderInTheFile) {
  ExpectSegments(Container::Hex,
                 {
                     {"CALL $1234 written backwards, a byte a line",
                      Text(":0100020012EB\n:0100010034CA\n:01000000CD32\n:00000001FF\n"),
                      {{0x0000, {0xCD, 0x34, 0x12}}}},
                     {"the gap filled last",
                      HexFile({HexRecord(0, 0x10, {1, 2}), HexRecord(0, 0x14, {5}),
                               HexRecord(0, 0x12, {3, 4})}),
                      {{0x10, {1, 2, 3, 4, 5}}}},
                     {"a byte apart stays two pieces, listed in address order",
                      HexFile({HexRecord(0, 0x9001, {2}), HexRecord(0, 0x8000, {1}),
                               HexRecord(0, 0x8FFF, {3})}),
                      {{0x8000, {1}}, {0x8FFF, {3}}, {0x9001, {2}}}},
                     {"an overlap with the same bytes",
                      HexFile({HexRecord(0, 0x1001, {2, 3, 4}), HexRecord(0, 0x1000, {1, 2, 3})}),
                      {{0x1000, {1, 2, 3, 4}}}},
                     {"a record inside another, the same bytes",
                      HexFile({HexRecord(0, 0x1000, {1, 2, 3}), HexRecord(0, 0x1001, {2})}),
                      {{0x1000, {1, 2, 3}}}},
                     {"a record up to $FFFF", HexFile({HexRecord(0, 0xFFFE, {1, 2})}), {{0xFFFE, {1, 2}}}},
          {"an empty data record beside the bytes",
                      HexFile({HexRecord(0, 0x2000, {7}), HexRecord(0, 0x4000, {})}),
                      {{0x2000, {7}}}},
                 });
}

TEST(Pieces, TapeBlocksJoinInAddressOrderWhateverTheirOrderOnTheTape) {
  // The CALL target $8003 is where high starts, so the two blocks only meet when placed by
  // address.
  const Bytes low = {0xCD, 0x03, 0x80};  // CALL $8003
  const Bytes high = {0x3E, 0x01, 0xC9};
  // TapeCode writes a header block and a data block per file. $8000 plus 3 bytes ends at $8003, so
  // high at $8004 leaves one byte unloaded between them. $FFFD plus 3 bytes ends exactly at
  // $10000.
  ExpectSegments(Container::Tap,
                 {
                     {"the block behind saved first",
                      Joined({TapeCode(0x8003, high), TapeCode(0x8000, low)}),
                      {{0x8000, {0xCD, 0x03, 0x80, 0x3E, 0x01, 0xC9}}}},
                     {"the same block twice",
                      Joined({TapeCode(0x8000, low), TapeCode(0x8000, low)}),
                      {{0x8000, low}}},
                     {"a byte apart", Joined({TapeCode(0x8004, high), TapeCode(0x8000, low)}),
                      {{0x8000, low}, {0x8004, high}}},
                     {"a block up to $FFFF", TapeCode(0xFFFD, high), {{0xFFFD, high}}},
                 });
}

TEST(Pieces, AByteLoadedAgainWithAnotherValueIsRefusedNamingBothPieces) {
  EXPECT_EQ(
      RefusalOf(Container::Hex, HexFile({HexRecord(0, 0x1001, {2, 3}), HexRecord(0, 0x7000, {0}),
                                         HexRecord(0, 0x1000, {1, 2, 4})})),
      "line 3: $1002 is loaded again, with $04 where line 1 loaded $03");
  // Each TapeCode is two blocks, so the data blocks are 2, 4 and 6. $8001 agrees ($11 both times)
  // and $8002 is the first byte that differs. Tape messages carry the "bad tape:" prefix, where
  // HEX messages start with the line.
  EXPECT_EQ(RefusalOf(Container::Tap, Joined({TapeCode(0x8001, {0x11, 0x22}), TapeCode(0x9000, {0}),
                                              TapeCode(0x8000, {0x00, 0x11, 0x23})})),
            "bad tape: block 6: $8002 is loaded again, with $23 where block 2 loaded $22");
}

// Unlike PiecesCase, the notes are expected too, in order and word for word.
struct HeaderCase {
  const char* what;
  Bytes tape;
  std::vector<Segment> segments;
  std::vector<std::string> notes;
};

// Data saved with flag 0 and 17 bytes has a header's shape; it is a header only with a data
// block behind it.
TEST(Pieces, ATapeBlockIsAHeaderOnlyWhenADataBlockFollowsIt) {
  const Bytes code = {0x3E, 0x01, 0xC9};
  // Seventeen bytes whose first byte is 3, so saved with flag 0 the block has the exact shape of a
  // CODE header.
  const Bytes lookalike = CodeHeaderData("data", 0x9000, 3);  // type 3: looks like CODE
  // Blocks are counted from 1, and the text appended to each "block N" in the first two cases is
  // this suffix.
  const std::string skipped =
      ": 17 bytes without a header, so without an address, are skipped (a header's flag and "
      "length, but no data block follows)";
  // In the second case block 1 is followed by block 2, which is itself a header, so block 1 is not
  // taken as a header. With flag 1, or with 16 or 18 bytes, a block is data even when data follows
  // it, and the data block after it then has no header either, so both are noted.
  const HeaderCase cases[] = {
      {"17 bytes of data with flag 0 at the end",
       Joined({TapeCode(0x8000, code), TapeBlock(0x00, lookalike)}),
       {{0x8000, code}},
       {"block 3" + skipped}},
      {"17 bytes of data with flag 0 before a header",
       Joined({TapeBlock(0x00, lookalike), TapeCode(0x8000, code)}),
       {{0x8000, code}},
       {"block 1" + skipped}},
      {"flag 1: data, whatever its length",
       Joined({TapeBlock(0x01, lookalike), TapeBlock(0xFF, code), TapeCode(0x8000, code)}),
       {{0x8000, code}},
       {"block 1: 17 bytes without a header, so without an address, are skipped",
        "block 2: 3 bytes without a header, so without an address, are skipped"}},
      {"16 and 18 bytes with flag 0: data",
       Joined({TapeBlock(0x00, Bytes(lookalike.begin(), lookalike.end() - 1)),
               TapeBlock(0xFF, code), TapeBlock(0x00, Joined({lookalike, {0}})),
               TapeBlock(0xFF, code), TapeCode(0x8000, code)}),
       {{0x8000, code}},
       {"block 1: 16 bytes without a header, so without an address, are skipped",
        "block 2: 3 bytes without a header, so without an address, are skipped",
        "block 3: 18 bytes without a header, so without an address, are skipped",
        "block 4: 3 bytes without a header, so without an address, are skipped"}},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ContainerImage image = ReadOrFail(Container::Tap, c.tape);
    EXPECT_EQ(image.segments, c.segments);
    EXPECT_EQ(image.notes, c.notes);
  }
}

}  // namespace
