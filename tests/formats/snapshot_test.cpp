// ZX Spectrum snapshots, written here from the published layouts, read back as the RAM they
// hold and the PC the machine was at.
#include <gtest/gtest.h>

#include "tests/formats/snapshot_fixture.h"

namespace {

// ld sp,0FF00h takes 3 bytes and ei 1, so loop, the halt, sits at $8004, the PC used below.
const char* const Program = " org 8000h\nstart: ld sp,0FF00h\n ei\nloop: halt\n jr loop\n";

// 16 KiB of zeros for the ROM area, then the RAM: what Memory gives for an image that loads only
// $4000-$FFFF.
Bytes ExpectedMemory(const Bytes& ram) {
  Bytes memory(RamStart);
  memory.insert(memory.end(), ram.begin(), ram.end());
  return memory;
}

TEST(Snapshots, SnaGivesTheRamAndEntersAtTheWordOnTopOfTheStack) {
  const Bytes ram = SampleRam(Pasmo(Program, "--bin"), 0x8000);
  // SP $FEFE with the PC $8004 pushed there, so the RAM's bytes $FEFE-$FEFF hold $04 $80.
  const Bytes file = Sna(ram, 0xFEFE, 0x8004);
  const ContainerImage image = ReadOrFail(Container::Sna, file);
  // The single segment is the file after its 27 register bytes, the pushed word included.
  EXPECT_EQ(image.segments,
            (std::vector<Segment>{{RamStart, Bytes(file.begin() + 27, file.end())}}));
  EXPECT_EQ(image.entries, (std::vector<uint16_t>{0x8004}));
  // The field marks the two stack bytes that hold the PC.
  EXPECT_EQ(image.header, (std::vector<HeaderField>{{0xFEFE, 0xFEFF, "PC", true}}));
}

struct Z80Case {
  const char* what;
  Bytes file;
  std::vector<std::string> notes;
};

TEST(Snapshots, Z80OfEveryVersionGivesTheRamAndItsPc) {
  const Bytes ram = SampleRam(Pasmo(Program, "--bin"), 0x8000);
  const uint16_t pc = 0x8004;
  // Version 3 stores an unpacked page with the length $FFFF, as page 0 and page 8 are here. A ROM
  // page is not loaded and only leaves a note; the order in which pages are stored does not
  // matter.
  const Z80Case cases[] = {
      {"version 1, stored as it is", Z80Version1(ram, pc, false), {}},
      {"version 1, packed", Z80Version1(ram, pc, true), {}},
      {"version 2, pages out of order",
       Z80Version2Or3(ram, pc, 23, 0, {{5, true}, {4, true}, {8, true}}),
       {}},
      {"version 3 with M.G.T., a page stored as it is, and a ROM",
       Z80Version2Or3(ram, pc, 54, 3, {{0, false}, {8, false}, {4, true}, {5, true}}),
       {"page 0 (a ROM) is not loaded"}},
      {"version 3 of 55 bytes, with Interface 1",
       Z80Version2Or3(ram, pc, 55, 1, {{8, true}, {4, true}, {5, true}}),
       {}},
  };
  for (const Z80Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ContainerImage image = ReadOrFail(Container::Z80, c.file);
    EXPECT_EQ(image.format, Container::Z80);
    EXPECT_EQ(Memory(image), ExpectedMemory(ram));
    // An assertion, so front() is never reached on an empty list.
    ASSERT_FALSE(image.segments.empty());
    EXPECT_EQ(image.segments.front().address, RamStart);
    EXPECT_EQ(image.entries, (std::vector<uint16_t>{pc}));
    EXPECT_EQ(image.notes, c.notes);
  }
}

// A snapshot taken while the ROM ran: the PC (or the stack it is on) is not in the RAM, so a
// trace would start on bytes that were never loaded.
TEST(Snapshots, PcOutsideTheRamIsNamedInANoteAndGivesNoEntry) {
  const Bytes ram = SampleRam({}, 0x8000);
  // A packed version 1 file whose PC $0038 lies below $4000, in the ROM.
  const ContainerImage inRom = ReadOrFail(Container::Z80, Z80Version1(ram, 0x0038, true));
  EXPECT_TRUE(inRom.entries.empty());
  EXPECT_EQ(
      inRom.notes,
      (std::vector<std::string>{"the entry $0038 lies outside the loaded bytes and is left out"}));

  Bytes sna = Sna(ram, 0x8000, 0x8000);
  // SP moves to $3FFE, below the RAM, so the word at the top of the stack was never loaded.
  PutWord(sna, 23, 0x3FFE);
  const ContainerImage stackInRom = ReadOrFail(Container::Sna, sna);
  EXPECT_TRUE(stackInRom.entries.empty());
  EXPECT_TRUE(stackInRom.header.empty());
  EXPECT_EQ(stackInRom.notes,
            (std::vector<std::string>{
                "the stack pointer $3FFE is not in the RAM, so the PC is not known"}));
}

// The word on top of the stack is the PC only when the stack is in the RAM, both bytes of the
// word with it.
TEST(Snapshots, SnaStackAtTheEdgesOfTheRam) {
  struct StackCase {
    uint16_t sp;
    bool known;
  };
  // $3FFF lies below the RAM; $FFFE is the last SP with both bytes inside; at $FFFF the second
  // byte would be $10000.
  const StackCase cases[] = {{0x3FFF, false}, {0x4000, true}, {0xFFFE, true}, {0xFFFF, false}};
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.sp);
    Bytes file = Sna(Bytes(RamSize), 0x8000, 0);
    PutWord(file, 23, c.sp);
    // The RAM starts at file offset 27, so SP $FFFE puts the word at 27 + $BFFE.
    if (c.known) PutWord(file, 27 + (c.sp - RamStart), 0x8123);
    const ContainerImage image = ReadOrFail(Container::Sna, file);
    if (c.known) {
      EXPECT_EQ(image.entries, (std::vector<uint16_t>{0x8123}));
      EXPECT_EQ(image.header,
                (std::vector<HeaderField>{{c.sp, static_cast<uint16_t>(c.sp + 1), "PC", true}}));
      EXPECT_TRUE(image.notes.empty());
    } else {
      EXPECT_TRUE(image.entries.empty());
      EXPECT_EQ(image.notes.size(), 1u);
    }
  }
}

// Byte 12 says whether version 1 is packed (bit 5); old files write 255 for 1, so 255 is not
// packed.
TEST(Snapshots, Z80Version1PackedByBit5OfByte12Except255) {
  const Bytes ram = SampleRam({0xC9}, 0x8000);
  // $DF has every bit but bit 5, and $FE has bit 5 set; the file is built packed or not as
  // expected, then byte 12 is overwritten.
  const std::pair<uint8_t, bool> cases[] = {{0x00, false}, {0xDF, false}, {0xFF, false},
                                            {0x20, true},  {0xFE, true}};
  for (const auto& [flags, packed] : cases) {
    SCOPED_TRACE(static_cast<int>(flags));
    Bytes file = Z80Version1(ram, 0x8000, packed);
    file[12] = flags;
    const ContainerImage image = ReadOrFail(Container::Z80, file);
    EXPECT_EQ(Memory(image), ExpectedMemory(ram));
  }
}

// A version 2 snapshot whose page 8 is stored as given, with its length; pages 4 and 5 packed.
Bytes Z80WithPage8(const Bytes& stored) {
  // The length word is the stored size, so the page is read exactly as given, packing or not.
  Bytes head(3);
  PutWord(head, 0, static_cast<uint16_t>(stored.size()));
  head[2] = 8;
  return Joined({Z80Version2Or3(Bytes(RamSize), 0x8000, 23, 0, {{4, true}, {5, true}}), head,
                 stored});
}

// Each ED ED count 00 unpacks to count zero bytes.
Bytes Runs(std::initializer_list<uint8_t> counts) {
  Bytes runs;
  for (const uint8_t count : counts) runs.insert(runs.end(), {0xED, 0xED, count, 0x00});
  return runs;
}

TEST(Snapshots, Z80PageMustUnpackToExactly16KiB) {
  Bytes fullRuns;
  // 64 runs of 255 make 16320 bytes, so a last run of 64 reaches exactly 16384.
  for (int run = 0; run < 64; ++run) fullRuns = Joined({fullRuns, Runs({255})});  // 16320 bytes
  struct PageCase {
    const char* what;
    Bytes stored;
    bool accepted;
  };
  const PageCase cases[] = {
      {"runs of exactly 16384 bytes", Joined({fullRuns, Runs({64})}), true},
      {"a last run one byte too long", Joined({fullRuns, Runs({65})}), false},
      {"a last run one byte short", Joined({fullRuns, Runs({63})}), false},
      {"16384 bytes and one more stored", Joined({fullRuns, Runs({64}), {0x00}}), false},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RefusalOf(Container::Z80, Z80WithPage8(c.stored)),
              c.accepted ? "accepted" : "bad .z80 snapshot: page 8 does not unpack to 16384 bytes");
  }
}

// Pages 0, 1, 2 and 11 hold ROMs that some emulators save with a 48K machine's RAM.
TEST(Snapshots, Z80RomPagesAreLeftOutAndOtherPagesRefused) {
  const Bytes ram = SampleRam({}, 0x8000);
  for (const uint8_t page : {0, 1, 2, 11}) {
    SCOPED_TRACE(static_cast<int>(page));
    const ContainerImage image = ReadOrFail(
        Container::Z80, Z80Version2Or3(ram, 0x8000, 54, 0, {{8, true}, {page, true}, {4, true},
                                                            {5, true}}));
    EXPECT_EQ(Memory(image), ExpectedMemory(ram));
    EXPECT_EQ(image.notes, (std::vector<std::string>{"page " + std::to_string(page) +
                                                     " (a ROM) is not loaded"}));
  }
  for (const uint8_t page : {3, 10, 12}) {
    SCOPED_TRACE(static_cast<int>(page));
    EXPECT_EQ(RefusalOf(Container::Z80, Z80Version2Or3(ram, 0x8000, 54, 0,
                                                       {{8, true}, {page, true}, {4, true},
                                                        {5, true}})),
              "bad .z80 snapshot: page " + std::to_string(page) +
                  " is no memory of a 48K Spectrum");
  }
}

}  // namespace
