// Why the trace decided each region of small programs assembled by pasmo: each rule that can
// decide bytes names itself, with the instruction or table that led to it, and the regions
// tile the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/trace_reasons.h"
#include "tests/common/assembled_program.h"

namespace {

using Strings = std::vector<std::string>;

// An inclusive address range that a case marks in the image before tracing. For example, {0x8011,
// 0x8012, MarkByte} marks exactly $8011 and $8012.
struct UserMark {
  uint16_t first;
  uint16_t last;
  Mark mark;
};

// One program, the request and marks it is traced with, and the regions it must yield.
struct ReasonCase {
  std::string name;
  std::string source;
  // Only the entries and arguments given here matter. The test overwrites start and end with the
  // assembled program's range.
  TraceRequest request{};
  std::vector<UserMark> marks{};
  // The regions are compared as a whole vector, so their number and order matter as much as their
  // text. Together they tile the program from its origin to its end.
  Strings regions;  // as --trace-report lists them
};

// Each source begins with an org. Its bytes are copied to that origin, so the addresses in the
// expected texts are the source's own addresses.
const std::vector<ReasonCase> Cases = {
    {"paths start at the range, a restart and an entry, and lead on by jumps and calls",
     R"asm(
        org $0000
        jp main
        ds $0038-$,$FF
irq:    ei
        ret
main:   call work
        jr main
work:   ld a,1
        ret
        db $01,$02
entry:  ld a,1
        ret
)asm",
     {.entries = {0x0044}},
     {},
     {"$0000-$0002: code, the start of the range",
      "$0003-$0037: data, fill of $FF",
      "$0038-$0039: code, where the Z80 enters at $0038",
      "$003A-$003E: code, reached from $0000 (JP)",
      "$003F-$0041: code, reached from $003A (CALL)",
      "$0042-$0043: data, reached by no path, and not read as code",
      "$0044-$0046: code, the entry point $0044"}},
    {"a table of addresses leads to code, pointers to texts",
     R"asm(
        org $8000
start:  ld hl,routines
        ld de,names
        add hl,de
        jp (hl)
routines:
        dw first, second
names:  dw name1, name2
name1:  db "Alpha",0
name2:  db "BET",'A'+$80
first:  ld a,1
        ret
second: ld a,2
        jr first
)asm",
     {},
     {},
     {"$8000-$8007: code, the start of the range",
      "$8008-$800B: data, a table of 2 addresses of code, loaded at $8000",
      "$800C-$800F: data, reached by no path, its address loaded at $8003",
      "$8010-$8015: text, 5 characters that the pointers at $800C lead to",
      "$8016-$8019: text, 4 characters that the pointers at $800C lead to",
      // The table leads to both, but the path from second decodes first before the table's.
      "$801A-$801C: code, reached from $801F (JR)",
      "$801D-$8020: code, an address in the table at $8008"}},
    {"a table of jumps, a routine whose address is loaded, a stretch that reads as code",
     R"asm(
        org $8000
start:  ld hl,handler
        ret
        ds 3,$FF
jumps:  jp one
        jp two
        jp one
one:    ld a,1
        ret
two:    ld a,2
        ret
handler: ld b,1
        ret
        ds 3,0
stretch: ld c,2
        ret
)asm",
     {},
     {},
     {"$8000-$8003: code, the start of the range",
      "$8004-$8006: data, fill of $FF",
      "$8007-$800F: code, an entry table of 3 JP to code",
      "$8010-$8012: code, reached from $800D (JP)",
      "$8013-$8015: code, reached from $800A (JP)",
      "$8016-$8018: code, a routine whose address is loaded at $8000",
      "$8019-$801B: data, fill of $00",
      "$801C-$801E: code, unreached bytes that read as code"}},
    {"arguments behind calls, and the user's marks",
     R"asm(
        org $8000
start:  rst $08
        db 1,2
        call print
        db "Hi",0
        call getw
        dw $1234
        ret
print:  ret
getw:   ret
marked: db $3E,$01
words:  dw $0000
code:   ld a,1
        ret
)asm",
     {.arguments = {{0x0008, ArgumentKind::Bytes, 2},
                    {0x800F, ArgumentKind::String},
                    {0x8010, ArgumentKind::Word}}},
     {{0x8011, 0x8012, MarkByte}, {0x8013, 0x8014, MarkWord}, {0x8015, 0x8017, MarkCode}},
     {"$8000-$8000: code, the start of the range",
      "$8001-$8002: data, the arguments of the RST at $8000",
      "$8003-$8005: code, the start of the range",
      "$8006-$8008: text, the string argument of the CALL at $8003",
      "$8009-$800B: code, the start of the range",
      "$800C-$800D: data, the word argument of the CALL at $8009",
      "$800E-$800E: code, the start of the range",
      "$800F-$800F: code, reached from $8003 (CALL)",
      "$8010-$8010: code, reached from $8009 (CALL)",
      "$8011-$8012: data, the user's byte mark",
      "$8013-$8014: data, the user's word mark",
      "$8015-$8017: code, the user's code mark"}},
    {"texts, and unreached bytes left as data",
     R"asm(
        org $8000
start:  ld hl,buffer
        ld (hl),a
        ret
        db "Hello",0
        db "WORL",'D'+$80
        db 1,2,3
buffer: db 7,8,9,10
        db "FIN",'E'+$80
)asm",
     {},
     {},
     {"$8000-$8004: code, the start of the range",
      "$8005-$800A: text, 5 characters and a zero",
      "$800B-$800F: text, letters that no path reaches",
      "$8010-$8012: data, reached by no path, and not read as code",
      // The code stores through its address: data, however it reads.
      "$8013-$8016: data, reached by no path, its address loaded at $8000",
      "$8017-$801A: text, letters that no path reaches"}},
    {"a jump into an instruction: the path jumped to wins its bytes",
     R"asm(
        org $8000
start:  ld a,5
        db $21
six:    ld a,6
        ld b,a
        jr z,six
        ret
)asm",
     {},
     {},
     {"$8000-$8001: code, the start of the range",
      "$8002-$8002: data, reached by no path, and not read as code",
      "$8003-$8004: code, reached from $8006 (JR)",
      "$8005-$8008: code, the start of the range"}},
    {"the second byte of the first instruction, where another path starts, goes with it",
     R"asm(
        org $8000
        ld a,$C9
        ret
)asm",
     {.entries = {0x8001}},
     {},
     {"$8000-$8002: code, the start of the range"}},
};

TEST(TraceReasonsTable, EachRegionNamesTheRuleThatDecidedIt) {
  for (const ReasonCase& test : Cases) {
    SCOPED_TRACE(test.name);
    // A source pasmo refuses stops this test at once and shows the assembler's messages. The cases
    // after it are not run.
    const AssembledProgram program = AssembleText(test.source);
    ASSERT_TRUE(program.assembled) << program.messages;
    MemoryImage image;
    AddressSet userMarked;
    // Only the program's bytes are written. The rest of the image keeps its default contents, so
    // the traced range must not read beyond the program.
    std::copy(program.bytes.begin(), program.bytes.end(), image.bytes.begin() + program.origin);
    for (const UserMark& mark : test.marks) {
      // The counter is 32 bits wide, so a mark whose last address is $FFFF still ends the loop
      // instead of wrapping round.
      for (uint32_t address = mark.first; address <= mark.last; ++address) {
        // The mark goes into the image and the address into userMarked, and both reach TraceCode.
        // This is how the expected "the user's byte/word/code mark" regions arise.
        image.marks[address] = mark.mark;
        userMarked.set(address);
      }
    }
    // The request is copied because the cases are const. The range is then set from the program,
    // so one table entry serves any origin.
    TraceRequest request = test.request;
    request.start = program.origin;
    // End() is where the assembled bytes stop. In the first case that is $0047, so the last region
    // ends at $0046.
    request.end = static_cast<int32_t>(program.End());
    const CodeTrace trace = TraceCode(image, userMarked, request);
    Strings regions;
    // RegionText formats a region the way --trace-report lists it, so the expected strings read
    // like the tool's output.
    for (const TraceRegion& region : TraceRegions(trace, image)) {
      regions.push_back(RegionText(region));
    }
    // EXPECT_EQ rather than ASSERT_EQ lets the remaining cases run after a mismatch. SCOPED_TRACE
    // names the failing case.
    EXPECT_EQ(regions, test.regions);
  }
}

// Ranges traced together are reported in turn: the lost flows of all, then the regions of each,
// which end at its end even where the next range goes on with the same reason.
TEST(TraceReasonsOfRanges, EachRangeIsReportedOnItsOwn) {
  // A fresh image is used, and only the eight bytes at $8000-$8007 are set. Both ranges read them
  // from the same image.
  MemoryImage image;
  // Each JP (HL) jumps to an address only known at run time. The flow stops at $8000 and again at
  // $8007, and each stop gives one "flow lost" line.
  const std::vector<uint8_t> bytes = {0xE9, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE9};  // JP (HL)
  std::copy(bytes.begin(), bytes.end(), image.bytes.begin() + 0x8000);
  // The ranges are half-open. The first covers $8000-$8003 and the second $8004-$8007. Both name
  // $8007 as an entry, yet the expected report lists it only once, inside the second range.
  const std::vector<TraceRequest> requests = {{0x8000, 0x8004, {0x8007}},
                                              {0x8004, 0x8008, {0x8007}}};
  // This overload takes several requests and a callable, and returns an optional. With the
  // callable always returning false, the test requires a trace to come back.
  const std::optional<CodeTrace> trace =
      TraceCode(image, AddressSet{}, requests, [] { return false; });
  ASSERT_TRUE(trace);
  // The lost flows of both ranges come first, then each range's regions. The $FF fill is cut at
  // $8004, because every range's regions stop at its own end.
  EXPECT_EQ(TraceReportLines(*trace, image),
            (Strings{"8000: flow lost: jump to an address computed at run time",
                     "8007: flow lost: jump to an address computed at run time",
                     "$8000-$8000: code, the start of the range",
                     "$8001-$8003: data, fill of $FF",
                     "$8004-$8006: data, fill of $FF",
                     "$8007-$8007: code, the entry point $8007"}));
}

}  // namespace
