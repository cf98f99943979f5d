// ZX Spectrum snapshots, written here from the published layouts, read back as the RAM they
// hold and the PC the machine was at.
#include <gtest/gtest.h>

#include "tests/formats/snapshot_fixture.h"

namespace {

const char* const Program = " org 8000h\nstart: ld sp,0FF00h\n ei\nloop: halt\n jr loop\n";

Bytes ExpectedMemory(const Bytes& ram) {
  Bytes memory(RamStart);
  memory.insert(memory.end(), ram.begin(), ram.end());
  return memory;
}

TEST(Snapshots, SnaGivesTheRamAndEntersAtTheWordOnTopOfTheStack) {
  const Bytes ram = SampleRam(Pasmo(Program, "--bin"), 0x8000);
  const Bytes file = Sna(ram, 0xFEFE, 0x8004);
  const ContainerImage image = ReadOrFail(Container::Sna, file);
  EXPECT_EQ(image.segments,
            (std::vector<Segment>{{RamStart, Bytes(file.begin() + 27, file.end())}}));
  EXPECT_EQ(image.entries, (std::vector<uint16_t>{0x8004}));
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
  const ContainerImage inRom = ReadOrFail(Container::Z80, Z80Version1(ram, 0x0038, true));
  EXPECT_TRUE(inRom.entries.empty());
  EXPECT_EQ(
      inRom.notes,
      (std::vector<std::string>{"the entry $0038 lies outside the loaded bytes and is left out"}));

  Bytes sna = Sna(ram, 0x8000, 0x8000);
  PutWord(sna, 23, 0x3FFE);
  const ContainerImage stackInRom = ReadOrFail(Container::Sna, sna);
  EXPECT_TRUE(stackInRom.entries.empty());
  EXPECT_TRUE(stackInRom.header.empty());
  EXPECT_EQ(stackInRom.notes,
            (std::vector<std::string>{
                "the stack pointer $3FFE is not in the RAM, so the PC is not known"}));
}

}  // namespace
