// Choosing the format of a file: its content first, its name's extension second, raw bytes
// when neither says anything.
#include <gtest/gtest.h>

#include "tests/formats/snapshot_fixture.h"

namespace {

// One file's bytes and name, and the format detection must pick for them.
struct DetectCase {
  const char* what;
  Bytes bytes;
  const char* name;
  Container expected;
};

// The first cases carry a name that would point elsewhere, and content must win. The last cases
// give the same plain bytes under different names, so only the extension can decide.
TEST(DetectContainer, ContentDecidesBeforeTheName) {
  const std::string source = " org 8000h\nstart: jp start\n end start\n";
  const Bytes program = {0xC3, 0x03, 0x01, 0xC9};
  const Bytes ram = SampleRam({}, 0x8000);
  const DetectCase cases[] = {
      {"HEX text named .bin", Pasmo(source, "--hex"), "game.bin", Container::Hex},
      {"a tape named .com", Pasmo(source, "--tap"), "GAME.COM", Container::Tap},
      {"a BLOAD file named .bin", Pasmo(source, "--msx"), "game.bin", Container::Bload},
      {"a cartridge named .bin",
       Pasmo(" org 4000h\n db \"AB\"\n dw 4010h,0,0,0\n ds 8000h-$\n", "--bin"), "cart.bin",
       Container::MsxRom},
      {"a 48K .sna without a name", Sna(ram, 0xFF00, 0x8000), "snapshot", Container::Sna},
      {"a CP/M program", program, "/disks/a/PROG.COM", Container::Com},
      {"a .z80 snapshot", Z80Version2Or3(ram, 0x8000, 23, 0, {{8, true}, {4, true}, {5, true}}),
       "Shot.Z80", Container::Z80},
      {"plain bytes", program, "image.bin", Container::Raw},
      {"an extension on the folder only", program, "games.com/image", Container::Raw},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ContainerChoice choice = DetectContainer(c.bytes, c.name);
    // Streaming the reason on failure shows which rule detection followed.
    EXPECT_EQ(choice.format, c.expected) << choice.reason;
    // Every reason must begin with the chosen format's name and ": ".
    EXPECT_EQ(choice.reason.rfind(std::string(ContainerName(c.expected)) + ": ", 0), 0u)
        << choice.reason;
  }
  // The exact wording when the name, not the content, decided.
  EXPECT_EQ(DetectContainer(program, "prog.com").reason, "com: the name ends in .com");
}

// A BLOAD file of the program C000: LD A,1; RET, with count bytes after its end.
Bytes BloadWithSlack(std::size_t count) {
  // A 7-byte BLOAD header for $C000–$C002 followed by the 3 program bytes, then `count` bytes of
  // 0x1A slack.
  return Joined({{0xFE, 0x00, 0xC0, 0x02, 0xC0, 0x00, 0xC0, 0x3E, 0x01, 0xC9},
                 Bytes(count, 0x1A)});
}

// For the tape cases, the length word 0x0003 covers a flag 0x01, data 0x02 and a checksum. 0x01
// XOR 0x02 = 0x03, so a final 0x03 holds and 0x04 fails.
TEST(DetectContainer, EachRuleOnBothSidesOfItsBoundary) {
  const DetectCase cases[] = {
      {"a BLOAD file with 255 bytes of slack", BloadWithSlack(255), "game.bin",
       Container::Bload},
      {"256 bytes of slack: no BLOAD file", BloadWithSlack(256), "game.bin", Container::Raw},
      {"a BLOAD file a byte short",
       {0xFE, 0x00, 0xC0, 0x02, 0xC0, 0x00, 0xC0, 0x3E, 0x01},
       "game.bin",
       Container::Raw},
      {"a tape block whose checksum holds", {0x03, 0x00, 0x01, 0x02, 0x03}, "five.bin",
       Container::Tap},
      {"a tape block whose checksum fails", {0x03, 0x00, 0x01, 0x02, 0x04}, "five.bin",
       Container::Raw},
      {"the extension behind the last dot", {0xC9}, "game.v2.com", Container::Com},
      {"a dot in the folder only", {0xC9}, "v2.com/game", Container::Raw},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DetectContainer(c.bytes, c.name).format, c.expected);
  }
}

// .rom names system ROMs as much as cartridges: the name alone does not decide, and what is no
// cartridge is read raw, saying why.
TEST(DetectContainer, ARomThatIsNoCartridgeIsReadRaw) {
  // 32 KiB of 0xFF whose first byte is not 'A', so no cartridge header can be read from it.
  Bytes bios(0x8000, 0xFF);
  bios[0] = 0xF3;  // DI
  for (const char* name : {"bios.rom", "/roms/BIOS.ROM"}) {
    SCOPED_TRACE(name);
    const ContainerChoice choice = DetectContainer(bios, name);
    EXPECT_EQ(choice.format, Container::Raw);
    EXPECT_EQ(choice.reason,
              "raw: the name ends in .rom, as any ROM dump's may, and the content is no MSX "
              "cartridge");
  }
  // Without a .rom name, the reason falls back to the general raw wording.
  for (const char* name : {"bios.bin", "bios"}) {
    EXPECT_EQ(DetectContainer(bios, name).reason,
              "raw: neither the content nor the name says otherwise");
  }
}

// Each format's name must map to the format and back to the same text. "auto" names no format.
TEST(DetectContainer, EveryFormatHasTheNameTheOptionsUse) {
  const char* const names[] = {"raw", "msx-rom", "bload", "com", "sna", "z80", "tap", "hex"};
  for (const char* name : names) {
    const std::optional<Container> format = ContainerByName(name);
    ASSERT_TRUE(format) << name;
    EXPECT_EQ(ContainerName(*format), name);
  }
  EXPECT_FALSE(ContainerByName("auto"));
}

}  // namespace
