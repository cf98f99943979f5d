// Files that are cut off, damaged or of another kind are refused with a message that says what
// is wrong, in the user's terms.
#include <gtest/gtest.h>

#include "tests/formats/snapshot_fixture.h"

namespace {

// Each case carries its own format, so a single table can mix several readers.
struct BadInput {
  const char* what;
  Container format;
  Bytes bytes;
  std::string message;
};

// RefusalOf returns the word "accepted" for a file that reads, so a reader that takes a bad file
// fails on the text comparison.
void ExpectRefusals(const std::vector<BadInput>& cases) {
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RefusalOf(c.format, c.bytes), c.message);
  }
}

// The copy is changed and returned; offset must lie inside bytes.
Bytes WithByte(Bytes bytes, std::size_t offset, uint8_t value) {
  bytes[offset] = value;
  return bytes;
}

// The copy loses count bytes from its end; count must not exceed its size.
Bytes WithoutLast(Bytes bytes, std::size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

TEST(Refusals, MsxCartridge) {
  // A 16 KiB cartridge: "AB", the init address $4010 and zero words, then ds fills up to $8000,
  // giving $4000 bytes.
  const Bytes rom = Pasmo(" org 4000h\n db \"AB\"\n dw 4010h,0,0,0\n ds 8000h-$\n", "--bin");
  // 16 KiB plus $1C000 makes 131072 bytes, a mapper's size. For the 32 and 48 KiB files the
  // message names $4000 and $8000, and a 48 KiB file with AB only at its first byte is still
  // refused.
  ExpectRefusals({
      {"no AB", Container::MsxRom, WithByte(rom, 1, 'C'),
       "not an MSX cartridge: no AB at the start"},
      {"a size no cartridge has", Container::MsxRom, Bytes(20000),
       "not an MSX cartridge: 20000 bytes, where a cartridge without a mapper has 8, 16, 32 or 48 "
       "KiB"},
      {"a mapper's 128 KiB", Container::MsxRom, Joined({rom, Bytes(0x1C000)}),
       "not an MSX cartridge: 131072 bytes, where a cartridge without a mapper has 8, 16, 32 or 48 "
       "KiB"},
      {"32 KiB without a header", Container::MsxRom, Bytes(0x8000),
       "not an MSX cartridge: no AB at $4000 or $8000"},
      {"48 KiB with AB at the start only", Container::MsxRom, Joined({rom, Bytes(0x8000)}),
       "not an MSX cartridge: no AB at $4000 or $8000"},
  });
}

TEST(Refusals, BloadAndCpmProgram) {
  // Three bytes of code (ld a,1 and ret) at $C000, after pasmo's 7-byte header: $FE, start, end,
  // execution address.
  const Bytes bload = Pasmo(" org 0C000h\n ld a,1\n ret\n", "--msx");
  // In the hand-written header the start is $C000 and the end $BFFF. A COM file loads at $0100, so
  // $FE01 bytes would end at $FF01, one byte into the top page.
  ExpectRefusals({
      {"no $FE", Container::Bload, WithByte(bload, 0, 0xFF),
       "not an MSX BLOAD file: no $FE at the start"},
      {"empty", Container::Bload, {}, "not an MSX BLOAD file: no $FE at the start"},
      {"half a header",
       Container::Bload,
       {0xFE, 0x00, 0xC0},
       "truncated BLOAD file: the header needs 7 bytes, the file has 3"},
      {"a byte short", Container::Bload, WithoutLast(bload, 1),
       "truncated BLOAD file: $C000-$C002 needs 3 bytes, the file has 2"},
      {"end before start",
       Container::Bload,
       {0xFE, 0x00, 0xC0, 0xFF, 0xBF, 0x00, 0xC0},
       "not an MSX BLOAD file: its end $BFFF lies before its start $C000"},
      {"empty program", Container::Com, {}, "not a CP/M program: the file is empty"},
      {"a program into the top page", Container::Com, Bytes(0xFE01),
       "not a CP/M program: 65025 bytes from $0100 reach past the TPA, which ends below $FF00 "
       "(at most 65024 bytes)"},
  });
  // The boundary case: $FE00 bytes from $0100 end at $FEFF, the last byte below $FF00.
  EXPECT_EQ(RefusalOf(Container::Com, Bytes(0xFE00)), "accepted");
}

TEST(Refusals, Snapshots) {
  // An empty program is placed at $8000, so the RAM is only the fixture's patterns.
  const Bytes ram = SampleRam({}, 0x8000);
  // Puts SP at $FF00 and the PC $8000 on the stack; the file is 27 + 49152 = 49179 bytes.
  const Bytes sna = Sna(ram, 0xFF00, 0x8000);
  const Bytes version2 = Z80Version2Or3(ram, 0x8000, 23, 0, {{8, true}, {4, true}, {5, true}});
  // Page 5 is the RAM from $C000, which is offset $8000 in ram; its packed length appears in the
  // message of the cut-off case.
  const std::size_t page5Stored = Packed(ram.data() + 0x8000, PageSize).size();
  Bytes modified = version2;
  // Byte 37 is set to $80; the expected message reads hardware mode 0 with this byte as
  // "modified", a 16K machine.
  modified[37] = 0x80;
  const Bytes version1 = Z80Version1(ram, 0x8000, true);
  // The 30-byte header flags packing, but only the packed first 100 bytes follow and no end
  // marker, so the memory stops after 100 of 49152 bytes.
  const Bytes version1Cut =
      Joined({Bytes(version1.begin(), version1.begin() + 30), Packed(ram.data(), 100)});
  // Byte 34 holds the hardware mode, the byte Z80Version2Or3 writes mode into. Page 5 is stored
  // last, so cutting 10 bytes shortens exactly that page. In the last case the extra page has
  // length $0004 and number 8, and ED ED $10 $00 unpacks to only 16 zeros.
  ExpectRefusals({
      {"sna a byte short", Container::Sna, WithoutLast(sna, 1),
       "truncated .sna snapshot: 49178 bytes of 49179"},
      {"sna a byte long", Container::Sna, Joined({sna, {0}}),
       "not a 48K .sna snapshot: 49180 bytes, not 49179"},
      {"sna of a 128K", Container::Sna, Joined({sna, Bytes(131103 - sna.size())}),
       "a ZX Spectrum 128K snapshot: only 48K ones are read"},
      {"z80 shorter than a header", Container::Z80, Bytes(10),
       "truncated .z80 snapshot: the header needs at least 32 bytes, the file has 10"},
      {"z80 version 1 cut off", Container::Z80, version1Cut,
       "truncated .z80 snapshot: the memory ends after 100 of 49152 bytes"},
      {"z80 of an unknown version", Container::Z80, Z80Version2Or3(ram, 0x8000, 30, 0, {}),
       "unknown .z80 version: its additional header has 30 bytes, where version 2 has 23 and 3 "
       "has 54 or 55"},
      {"z80 version 2 of a 128K", Container::Z80, WithByte(version2, 34, 3),
       "a .z80 snapshot of a ZX Spectrum 128K (hardware mode 3): only 48K ones are read"},
      {"z80 version 3 of a +2A", Container::Z80, Z80Version2Or3(ram, 0x8000, 54, 13, {}),
       "a .z80 snapshot of a ZX Spectrum +2A (hardware mode 13): only 48K ones are read"},
      {"z80 of a 16K", Container::Z80, modified,
       "a .z80 snapshot of a ZX Spectrum 16K (hardware mode 0, modified): only 48K ones are read"},
      {"z80 of an unknown machine", Container::Z80, WithByte(version2, 34, 99),
       "a .z80 snapshot of a machine of unknown kind (hardware mode 99): only 48K ones are read"},
      {"z80 last page cut off", Container::Z80, WithoutLast(version2, 10),
       "truncated .z80 snapshot: page 5 needs " + std::to_string(page5Stored) + " bytes, " +
           std::to_string(page5Stored - 10) + " are left"},
      {"z80 without page 5", Container::Z80,
       Z80Version2Or3(ram, 0x8000, 23, 0, {{8, true}, {4, true}}),
       "truncated .z80 snapshot: page 5 ($C000) is missing"},
      {"z80 with a 128K page", Container::Z80, Z80Version2Or3(ram, 0x8000, 23, 0, {{6, true}}),
       "bad .z80 snapshot: page 6 is no memory of a 48K Spectrum"},
      {"z80 with a page twice", Container::Z80,
       Z80Version2Or3(ram, 0x8000, 23, 0, {{8, true}, {4, true}, {8, false}, {5, true}}),
       "bad .z80 snapshot: page 8 comes twice"},
      {"z80 page that unpacks short", Container::Z80,
       Joined({Z80Version2Or3(ram, 0x8000, 23, 0, {}), {0x04, 0x00, 8, 0xED, 0xED, 0x10, 0x00}}),
       "bad .z80 snapshot: page 8 does not unpack to 16384 bytes"},
  });
}

// Sets a word of the tape's first header block (14: the data's length, 16: where CODE loads),
// keeping its checksum right.
Bytes WithHeaderWord(Bytes tape, std::size_t offset, uint16_t value) {
  // Pasmo's first block has two length bytes and its flag, so header data byte 11 sits at file
  // offset 14, byte 13 at 16, and the checksum at 20. The checksum is an XOR, so XOR-ing in both
  // bytes of the change keeps it right: length 3 to 2 gives change 1, and the checksum flips bit
  // 0.
  const uint16_t change = static_cast<uint16_t>((tape[offset] | tape[offset + 1] << 8) ^ value);
  PutWord(tape, offset, value);
  tape[20] ^= static_cast<uint8_t>(change) ^ static_cast<uint8_t>(change >> 8);
  return tape;
}

TEST(Refusals, Tape) {
  // A header block and a 3-byte data block for $8000, named after the written file "code".
  const Bytes tape = Pasmo(" org 8000h\n ld a,1\n ret\n", "--tap");
  const std::string loaded = " org 8000h\n ret\n end 8000h\n";
  const Bytes basicAndCode = Pasmo(loaded, "--tapbas");
  // The leading bytes of the --tapbas output, without a length equal to the --tap output; the test
  // expects them to be the BASIC loader's blocks alone.
  const Bytes basic(basicAndCode.begin(), basicAndCode.end() - Pasmo(loaded, "--tap").size());
  const std::string name = "\"code\"";  // pasmo names the blocks after the file written
  // The one extra byte is block 3's length low byte. The data block needs 2 length bytes plus
  // flag, 3 code bytes and checksum, so it is 5 bytes after its length. tape.size()-2 is the last
  // code byte, the C9 of ret, changed to C8. The first 21 bytes are the header block alone. Three
  // bytes from $FFFF run past the top.
  ExpectRefusals({
      {"empty", Container::Tap, {}, "not a tape: the file is empty"},
      {"half a length", Container::Tap, Joined({tape, {0x05}}),
       "truncated tape: block 3 has half a length"},
      {"a byte short", Container::Tap, WithoutLast(tape, 1),
       "truncated tape: block 2 needs 5 bytes, 4 are left"},
      {"a block without a checksum", Container::Tap, Joined({tape, {0x01, 0x00, 0xFF}}),
       "bad tape: block 3 has 1 bytes, too few for a flag and a checksum"},
      {"bad checksum", Container::Tap, WithByte(tape, tape.size() - 2, 0xC8),
       "bad tape: block 2: bad checksum"},
      {"a CODE header alone, which is data without a header", Container::Tap,
       Bytes(tape.begin(), tape.begin() + 21), "the tape holds no CODE block to load"},
      {"data longer than announced", Container::Tap, WithHeaderWord(tape, 14, 2),
       "bad tape: block 2 holds 3 bytes, where its header " + name + " announces 2"},
      {"other code on the same bytes", Container::Tap,
       Joined({tape, Pasmo(" org 8000h\n ld a,2\n ret\n", "--tap")}),
       "bad tape: block 4: $8001 is loaded again, with $02 where block 2 loaded $01"},
      {"code past the top", Container::Tap, WithHeaderWord(tape, 16, 0xFFFF),
       "bad tape: block 2: the bytes from $FFFF pass $FFFF"},
      {"only BASIC", Container::Tap, basic, "the tape holds no CODE block to load"},
  });
}

TEST(Refusals, IntelHex) {
  const std::string end = HexRecord(1, 0, {});
  const std::string data = HexRecord(0, 0x1000, {1, 2, 3});
  ExpectRefusals({
      {"empty", Container::Hex, {}, "not an Intel HEX file: it holds no records"},
      {"not HEX", Container::Hex, Text("hello\n"), "line 1: not a HEX record: no ':' at the start"},
      {"bad checksum, after a blank line", Container::Hex,
       Text(data + "\n:03100300010203E5\n" + end), "line 3: bad checksum"},
      {"no hex digit", Container::Hex, Text(":0G\n"),
       "line 1: bad record: a character that is no hex digit"},
      {"odd digits", Container::Hex, Text(":000\n"), "line 1: bad record: an odd number of digits"},
      {"too short", Container::Hex, Text(":0000\n"), "line 1: bad record: too short"},
      {"a count that lies", Container::Hex, Text(":031000000102E9\n"),
       "line 1: bad record: it announces 3 bytes of data and has 2"},
      {"no end record", Container::Hex, Text(data), "truncated HEX file: no end record (type 01)"},
      {"past $FFFF", Container::Hex, Text(HexRecord(0, 0xFFFE, {1, 2, 3}) + end),
       "line 1: the bytes from $FFFE pass $FFFF"},
      {"loaded again with another value", Container::Hex,
       Text(data + HexRecord(0, 0x1002, {9}) + end),
       "line 2: $1002 is loaded again, with $09 where line 1 loaded $03"},
      {"only an end record", Container::Hex, Text(end),
       "the HEX file holds no data records to load"},
      {"only empty data records and a start", Container::Hex,
       Text(HexRecord(0, 0x1000, {}) + HexRecord(5, 0, {0, 0, 0x10, 0}) + end),
       "the HEX file holds no data records to load"},
      {"extended linear address", Container::Hex, Text(HexRecord(4, 0, {0, 1}) + data + end),
       "line 1: the extended address $0001 moves the records past 64 KiB"},
      {"extended segment address", Container::Hex, Text(data + HexRecord(2, 0, {0x10, 0}) + end),
       "line 2: the extended address $1000 moves the records past 64 KiB"},
      {"start past 64 KiB", Container::Hex, Text(HexRecord(3, 0, {0x10, 0, 0, 0}) + end),
       "line 1: the start address lies past 64 KiB"},
      {"unknown type", Container::Hex, Text(HexRecord(6, 0, {}) + end),
       "line 1: unknown record type 6"},
  });
}

}  // namespace
