// Containers that the real pasmo writes (BLOAD files, tapes, Intel HEX) or that hold its plain
// binary (cartridges, CP/M programs) read back as the program assembled: its bytes where they
// were assembled, its entry points and its header.
#include <gtest/gtest.h>

#include "tests/formats/formats_fixture.h"

namespace {

// Builds the expected header of a cartridge whose 16-byte header starts at `at`: six fields at
// fixed offsets. The four pointers are marked as words, and the "AB" id and the six reserved bytes
// are not. For example, at = 0x4000 puts INIT at 0x4002–0x4003 and RESERVED at 0x400A–0x400F.
std::vector<HeaderField> CartridgeHeader(uint16_t at) {
  auto field = [at](int first, int last, const char* name, bool word) {
    return HeaderField{static_cast<uint16_t>(at + first), static_cast<uint16_t>(at + last), name,
                       word};
  };
  return {field(0, 1, "AB", false),       field(2, 3, "INIT", true),
          field(4, 5, "STATEMENT", true), field(6, 7, "DEVICE", true),
          field(8, 9, "TEXT", true),      field(10, 15, "RESERVED", false)};
}

// One cartridge source and the image the reader must give back. `address` is where the whole ROM
// loads, `header` is where its header sits, and the two differ when the header is not at the ROM's
// start.
struct CartridgeCase {
  const char* what;
  const char* source;
  uint16_t address;
  std::vector<uint16_t> entries;
  uint16_t header;
  std::vector<std::string> notes;
};

TEST(AssembledContainers, CartridgesLoadWhereTheirHeaderSaysTheyRun) {
  // In the first case the 16-byte header fills $4000–$400F, so init lands at $4010. LD A,1 (2
  // bytes) and RET (1 byte) then put statement at $4013. A TEXT that points at BASIC is no entry,
  // so it yields only a note.
  const CartridgeCase cases[] = {
      {"16 KiB with INIT and STATEMENT in page 1",
       " org 4000h\n db \"AB\"\n dw init,statement,0,0\n ds 6\n"
       "init: ld a,1\n ret\nstatement: scf\n ret\n ds 8000h-$\n",
       0x4000,
       {0x4010, 0x4013},
       0x4000,
       {}},
      {"16 KiB whose INIT is in page 2",
       " org 8000h\n db \"AB\"\n dw init,0,0,0\n ds 6\ninit: jr init\n ds 0C000h-$\n",
       0x8000,
       {0x8010},
       0x8000,
       {}},
      {"8 KiB of BASIC, with TEXT and no INIT",
       " org 8000h\n db \"AB\"\n dw 0,0,0,text\n ds 6\ntext: db 0,5,80h,10,0,91h,0\n"
       " ds 0A000h-$\n",
       0x8000,
       {},
       0x8000,
       {"TEXT points at a BASIC program at $8010, which is not code"}},
      {"32 KiB with its header at $8000 only",
       " org 4000h\n ld hl,0\n ret\n ds 8000h-$\n db \"AB\"\n dw 0,0,device,0\n ds 6\n"
       "device: ret\n ds 0C000h-$\n",
       0x4000,
       {0x8010},
       0x8000,
       {}},
      {"48 KiB from $0000, its header at $4000",
       " org 0\n di\n jp init\n ds 4000h-$\n db \"AB\"\n dw init,0,0,0\n ds 6\n"
       "init: ei\n ret\n ds 0C000h-$\n",
       0x0000,
       {0x4010},
       0x4000,
       {}},
  };
  for (const CartridgeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // --bin writes the assembled bytes with no header, so the whole file must come back as one
    // segment holding exactly those bytes.
    const Bytes rom = Pasmo(c.source, "--bin");
    const ContainerImage image = ReadOrFail(Container::MsxRom, rom);
    EXPECT_EQ(image.format, Container::MsxRom);
    EXPECT_EQ(image.segments, (std::vector<Segment>{{c.address, rom}}));
    EXPECT_EQ(image.entries, c.entries);
    EXPECT_EQ(image.header, CartridgeHeader(c.header));
    EXPECT_EQ(image.notes, c.notes);
  }
}

TEST(AssembledContainers, BloadFileLoadsAtItsStartAndEntersAtItsExecuteAddress) {
  const std::string source =
      " org 0C000h\ntable: db 1,2,3,4,5\nstart: ld hl,table\n ret\n end start\n";
  const Bytes program = Pasmo(source, "--bin");
  // The same source is assembled twice: --bin gives the bytes that the BLOAD file's contents are
  // compared against.
  const Bytes bload = Pasmo(source, "--msx");
  const ContainerImage image = ReadOrFail(Container::Bload, bload);
  EXPECT_EQ(image.segments, (std::vector<Segment>{{0xC000, program}}));
  // start follows the five table bytes, so the execute address is 0xC000 + 5 = 0xC005.
  EXPECT_EQ(image.entries, (std::vector<uint16_t>{0xC005}));
  EXPECT_TRUE(image.notes.empty());

  // Rounded up to whole records by a copy: the same bytes, and a note.
  const ContainerImage padded = ReadOrFail(Container::Bload, Joined({bload, {0x1A, 0x1A, 0x1A}}));
  EXPECT_EQ(padded.segments, image.segments);
  EXPECT_EQ(padded.notes, (std::vector<std::string>{"3 bytes after the end are not loaded"}));
}

TEST(AssembledContainers, CpmProgramLoadsAndStartsAt0100) {
  const Bytes program =
      Pasmo(" org 100h\n ld c,9\n ld de,text\n call 5\n rst 0\ntext: db \"hi$\"\n", "--bin");
  const ContainerImage image = ReadOrFail(Container::Com, program);
  EXPECT_EQ(image.segments, (std::vector<Segment>{{0x0100, program}}));
  // A CP/M program loads and is entered at 0x0100 whatever its bytes are.
  EXPECT_EQ(image.entries, (std::vector<uint16_t>{0x0100}));
}

TEST(AssembledContainers, TapeGivesEachCodeBlockAtItsAddressAndSkipsBasic) {
  const std::string high = " org 9000h\n ld a,2\n ret\n";
  const std::string low = " org 8000h\nstart: call 9000h\n ret\n end start\n";
  // A BASIC loader and its CODE (what --tapbas writes), then a second CODE block that loads
  // below the first.
  const Bytes tape = Joined({Pasmo(high, "--tapbas"), Pasmo(low, "--tap")});
  const ContainerImage image = ReadOrFail(Container::Tap, tape);
  // Segments are expected in address order, so the low block comes first although it is last on
  // the tape.
  EXPECT_EQ(image.segments,
            (std::vector<Segment>{{0x8000, Pasmo(low, "--bin")}, {0x9000, Pasmo(high, "--bin")}}));
  EXPECT_TRUE(image.entries.empty());
  ASSERT_EQ(image.notes.size(), 1u);
  // rfind with position 0 returning 0 checks that the note starts with this prefix; the BASIC
  // program's name that follows is not checked.
  EXPECT_EQ(image.notes[0].rfind("block 2: BASIC program \"", 0), 0u) << image.notes[0];
}

TEST(AssembledContainers, HexRecordsJoinIntoTheProgramAndAStartRecordIsItsEntry) {
  const std::string source = " org 6000h\nstart: ld hl,text\n ret\ntext: ds 40,'*'\n";
  const Bytes program = Pasmo(source, "--bin");
  const Bytes hex = Pasmo(source, "--hex");
  const ContainerImage image = ReadOrFail(Container::Hex, hex);
  EXPECT_EQ(image.segments, (std::vector<Segment>{{0x6000, program}}));
  EXPECT_TRUE(image.entries.empty());

  // The start address goes in front of pasmo's end record, as a linker puts it; an extended
  // address of zero changes nothing.
  const std::string text(hex.begin(), hex.end());
  // text.rfind(':') finds the start of the last record, pasmo's end record. A type 4 record
  // (extended linear address 0) goes in front, and a type 5 record (start linear address
  // 0x00006000) is spliced in before the end record.
  const std::string withStart = HexRecord(4, 0, {0, 0}) + text.substr(0, text.rfind(':')) +
                                HexRecord(5, 0, {0, 0, 0x60, 0x00}) + text.substr(text.rfind(':'));
  const ContainerImage started =
      ReadOrFail(Container::Hex, Bytes(withStart.begin(), withStart.end()));
  EXPECT_EQ(started.segments, image.segments);
  EXPECT_EQ(started.entries, (std::vector<uint16_t>{0x6000}));
}

TEST(AssembledContainers, RawBytesLoadAtTheCallersAddressAsFarAsMemoryReaches) {
  const Bytes bytes(0x1800, 0x76);
  const ContainerResult result = ReadContainer(Container::Raw, bytes, 0xF000);
  // std::get throws if ReadContainer returned its error alternative, which fails the test.
  const auto& image = std::get<ContainerImage>(result);
  // 0x1800 bytes from 0xF000: only 0x1000 fit up to $FFFF, and the remaining 0x800 = 2048 bytes
  // are named in the note.
  EXPECT_EQ(image.segments, (std::vector<Segment>{{0xF000, Bytes(0x1000, 0x76)}}));
  EXPECT_EQ(image.notes, (std::vector<std::string>{"2048 bytes past $FFFF are not loaded"}));
}

}  // namespace
