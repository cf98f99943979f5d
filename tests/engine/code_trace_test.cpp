// The code-flow trace on small programs assembled by pasmo: which bytes it takes for code and
// which for data, against what the source made of them; the places where it loses the flow;
// the user's marks; and the marks it leaves for the listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/range_driver.h"
#include "engine/trace_reasons.h"
#include "tests/common/assembled_program.h"
#include "tests/common/random_image.h"

namespace {

class CodeTraceTest : public ::testing::Test {
 protected:
  // Assembles source, loads it and traces its range with the request's entries and rules.
  void Trace(const std::string& source, TraceRequest request = {}) {
    program = AssembleText(source);
    ASSERT_TRUE(program.assembled) << program.messages;
    std::copy(program.bytes.begin(), program.bytes.end(), image.bytes.begin() + program.origin);
    request.start = program.origin;
    request.end = static_cast<int32_t>(program.End());
    trace = TraceCode(image, userMarked, request);
  }

  ByteRole Role(const std::string& label) const { return trace.roles[program.Label(label)]; }

  // The addresses the trace puts on the other side than the source: "8005 data, traced as code".
  std::vector<std::string> SidesUnlikeSource() const {
    std::vector<std::string> differences;
    for (std::size_t offset = 0; offset < program.bytes.size(); ++offset) {
      const uint32_t address = program.origin + offset;
      if (IsCode(trace.roles[address]) == program.code[offset]) continue;
      differences.push_back(HexWord(address) + (program.code[offset] ? " code" : " data") +
                            ", traced as the other");
    }
    return differences;
  }

  // A fresh image without marks, for the next case of a table.
  void Forget() {
    image = MemoryImage{};
    userMarked.reset();
  }

  bool IsCodeAt(const std::string& label) const { return IsCode(Role(label)); }

  // The rule that decided the bytes at label.
  TraceRule RuleAt(const std::string& label) const {
    const std::vector<TraceRegion> regions = TraceRegions(trace, image);
    const TraceRegion* region = RegionAt(regions, program.Label(label));
    return region ? region->reason.rule : TraceRule::Unreached;
  }

  void SetUserMark(uint16_t address, Mark mark) {
    image.marks[address] = mark;
    userMarked.set(address);
  }

  static std::string HexWord(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
  }

  AssembledProgram program;
  MemoryImage image;
  AddressSet userMarked;
  CodeTrace trace;
};

using Strings = std::vector<std::string>;

TEST_F(CodeTraceTest, FlowStopsAtJumpsAndReturnsAndGoesOnAfterConditionalOnes) {
  // The data behind each end of the flow spells text and zeros, which never read as code.
  Trace(R"asm(
        org $8000
start:  call routine
        jr nz,cond
        ld a,1
cond:   ret z
        jp nz,next
next:   djnz next
        call c,sub2
        rst $28
        jr far
        db "Data after JR",0
routine: ret
        db "after RET",0,0,0
sub2:   reti
        db "after RETI",0
far:    jp last
        db "after JP",0
last:   ld hl,start
        jp (hl)
        db "after JP (HL)",0
)asm");
  EXPECT_EQ(SidesUnlikeSource(), Strings{});
  EXPECT_EQ(Role("cond"), ByteRole::Instruction);
  // RST $28 leads outside the range: nothing is traced there, and the flow goes on after it.
  EXPECT_EQ(trace.roles[0x0028], ByteRole::Outside);
}

TEST_F(CodeTraceTest, EntersAtTheStartTheRestartsInRangeThatHoldCodeAndTheUsersEntries) {
  Trace(R"asm(
        org $0000
        jp main
        ds $0008-$,$FF
rst8:   ret
        ds $0010-$,$FF
        ds $0038-$,$FF
irq:    ei
        ret
        ds $0066-$,$FF
nmi:    retn
        ds $0100-$,$FF
main:   halt
        jr main
        db "unreached",0
        ds $0120-$,$FF
called: ld a,2
        ret
)asm", {.entries = {0x0120, 0x9000}});
  EXPECT_EQ(Role("called"), ByteRole::Instruction);
  EXPECT_EQ(Role("rst8"), ByteRole::Instruction);
  EXPECT_EQ(Role("irq"), ByteRole::Instruction);
  EXPECT_EQ(Role("nmi"), ByteRole::Instruction);
  // $0010 to $0030 hold the ROM's fill, RST $38, which no restart routine starts with.
  EXPECT_EQ(trace.roles[0x0010], ByteRole::Byte);
  EXPECT_EQ(SidesUnlikeSource(), Strings{});
}

// Where the Z80 enters a ROM: each restart address and $0066 that starts with an instruction a
// programmer writes, but not one that holds the ROM's fill. Behind the first instruction stands
// a NOP, which no stretch of code holds: only an entry makes it code.
TEST_F(CodeTraceTest, EachRestartAndTheNonMaskableInterruptIsEnteredWhenItHoldsCode) {
  for (int entry : {0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x38, 0x66}) {
    for (bool filled : {false, true}) {
      SCOPED_TRACE(std::to_string(entry) + (filled ? " filled" : ""));
      Forget();
      Trace("org 0\n jr $\n ds " + std::to_string(entry) + "-$,$FF\nentry: " +
            (filled ? "rst $38\n" : "") + "ld a,1\nhidden: nop\n ret\n");
      EXPECT_EQ(IsCodeAt("entry"), !filled);
      EXPECT_EQ(IsCodeAt("hidden"), !filled);
    }
  }
}

// Which instructions the flow goes on behind and which places it goes to. hidden is a NOP
// (code only when a path reaches it) or stands in front of one.
TEST_F(CodeTraceTest, TheFlowGoesOnBehindAndToWhatItShouldAndNoFurther) {
  struct FlowCase {
    std::string source;  // behind "org $8000"
    bool hiddenIsCode;
  };
  const std::vector<FlowCase> cases = {
      {"jr z,next\nhidden: nop\nnext: ret", true},
      {"jp nz,next\nhidden: nop\nnext: ret", true},
      {"djnz next\nhidden: nop\nnext: ret", true},
      {"ret c\nhidden: nop\n ret", true},
      {"call routine\nhidden: nop\n ret\nroutine: ret", true},
      {"call po,routine\nhidden: nop\n ret\nroutine: ret", true},
      {"rst $28\nhidden: nop\n ret", true},  // the restart lies outside the range
      {"jr hidden\n db $FF,$FF,$FF\nhidden: nop\n ret", true},
      {"jp m,hidden\n ret\nhidden: nop\n ret", true},
      {"call hidden\n ret\nhidden: nop\n ret", true},
      {"ret\nhidden: nop\n ret", false},
      {"reti\nhidden: nop\n ret", false},
      {"retn\nhidden: nop\n ret", false},
      {"jp next\nhidden: nop\nnext: ret", false},
      {"jr next\nhidden: nop\nnext: ret", false},
      {"jp (hl)\nhidden: nop\n ret", false},
      {"jp (ix)\nhidden: nop\n ret", false},
      {"jp (iy)\nhidden: nop\n ret", false},
  };
  for (const FlowCase& test : cases) {
    SCOPED_TRACE(test.source);
    Forget();
    Trace("org $8000\n" + test.source + "\n");
    EXPECT_EQ(IsCodeAt("hidden"), test.hiddenIsCode);
  }
}

// The user's entry points and code marks start paths; a run of code marks starts one at its
// first address only, so that the rest of the run is where that path goes.
TEST_F(CodeTraceTest, EntryPointsAndCodeMarksStartPathsARunOfMarksOnlyOne) {
  Trace("org $8000\n ret\nentry: ld a,1\n nop\n ret\n", {.entries = {0x8001}});
  EXPECT_EQ(trace.roles[0x8003], ByteRole::Instruction);

  Forget();
  SetUserMark(0x8001, MarkCode);
  Trace("org $8000\n ret\nmarked: ld a,1\n nop\n ret\n");
  EXPECT_EQ(trace.roles[0x8003], ByteRole::Instruction);

  // LD A,$3E; RET under three code marks: a path from $8001 would read LD A,$C9.
  Forget();
  for (uint16_t address = 0x8001; address <= 0x8003; ++address) SetUserMark(address, MarkCode);
  Trace("org $8000\n ret\n ld a,$3E\n ret\n");
  EXPECT_EQ(trace.roles[0x8002], ByteRole::InInstruction);
  EXPECT_EQ(trace.lostFlows, std::vector<LostFlow>{});
}

// Two starts that a jump, call or entry names both keep their claim: the lower one stays.
TEST_F(CodeTraceTest, OfTwoNamedStartsInsideEachOtherTheLowerStays) {
  Trace("org $8000\n ld a,$C9\n ret\n", {.entries = {0x8001}});
  EXPECT_EQ(trace.roles[0x8000], ByteRole::Instruction);
  EXPECT_EQ(trace.roles[0x8001], ByteRole::InInstruction);
  EXPECT_EQ(trace.lostFlows,
            (std::vector<LostFlow>{{0x8000, LostFlowKind::PathsOverlap, 0x8001}}));
}

// A store into either byte of the target of a JP nn or CALL nn, or both, rewrites it.
TEST_F(CodeTraceTest, AStoreIntoEitherByteOfATargetRewritesIt) {
  struct StoreCase {
    std::string store;
    bool rewrites;
  };
  const std::vector<StoreCase> cases = {
      {"ld (patched+1),a", true},
      {"ld (patched+2),a", true},
      {"ld (patched+1),hl", true},
      {"ld (patched+2),de", true},  // its high byte lands on the RET behind
      {"ld (patched),a", false},
      {"ld (patched+3),a", false},
  };
  for (const StoreCase& test : cases) {
    SCOPED_TRACE(test.store);
    Forget();
    Trace("org $8000\n " + test.store + "\npatched: call $8020\n ret\n ds $8020-$\n ret\n");
    const std::vector<LostFlow> rewritten = {{program.Label("patched"),
                                              LostFlowKind::RewrittenTarget}};
    EXPECT_EQ(trace.lostFlows, test.rewrites ? rewritten : std::vector<LostFlow>{});
  }
}

// A routine that starts with POP takes its return address as EX (SP),HL does.
TEST_F(CodeTraceTest, ARoutineThatPopsItsReturnAddressIsReportedAtTheCall) {
  Trace("org $8000\ncaller: call routine\n ret\nroutine: pop hl\n jp (hl)\n");
  EXPECT_EQ(trace.lostFlows,
            (std::vector<LostFlow>{
                {program.Label("caller"), LostFlowKind::ReturnAddressRead, program.Label("routine")},
                {static_cast<uint16_t>(program.Label("routine") + 1), LostFlowKind::ComputedJump}}));
}

// The instruction at $0000 is one like any other: the path that goes on from it into data is
// reported there.
TEST_F(CodeTraceTest, APathThatRunsIntoDataIsReportedAtTheInstructionBeforeEvenAtZero) {
  SetUserMark(0x0002, MarkByte);
  Trace("org 0\n xor a\n ld a,1\n");
  EXPECT_EQ(trace.lostFlows, (std::vector<LostFlow>{{0x0000, LostFlowKind::RunsIntoData, 2}}));
}

// Unreached bytes behind a RET, each case a stretch with what makes it code or data.
// What no path reaches and no evidence decides is swept as a plain disassembler sweeps it:
// code where it reads as code, data where it looks like data. Each stretch stands behind
// "ld a,0 / ret" at $8000, the range's start, and in front of three ED FF, which no code holds
// (an instruction can take two bytes of them as its operand), and "last: ld a,2 / ret".
TEST_F(CodeTraceTest, WhatNothingElseDecidesIsSweptAsCodeUnlessItLooksLikeData) {
  struct SweepCase {
    std::string stretch;
    bool code;
  };
  const std::vector<SweepCase> cases = {
      {"ld b,2\n ld c,3\n ret", true},  // a routine that nothing calls
      {"db \"1234567890-=\",0", false},  // digits are characters of a text too
      {"db \"AN\",'D'+$80,\"O\",'R'+$80,\"NO\",'T'+$80", false},  // words ended by bit 7
      {"db \"Hi\",13,10,\"there\"", false},                          // a line break inside
      {"db $80,\"Start tape\",'.'+$80", false},  // behind an empty word of a table
      {"db \"A\",'I'+$80,\"B\",'I'+$80", false},   // the last letters count: LD B,C / RET
      {"db \"A\",'I'+$80", true},                    // three characters are no text
      {"db \"ABC\",$A0,\"D\",'I'+$80", false},       // a blank with bit 7 ends a word
      {"ld c,b\n inc bc\n ld c,b\n inc bc\n ld c,b\n ret", true},  // letters and code
      {"dw $8002,$8002,$8002\n ret", false},  // three vectors of the RET at $8002
      {"dw $8002,$8002\n ret", true},         // two are as likely LD (BC),A / ADD A,B
      {"rrca\n rrca\n rrca\n rrca\n ret", true},  // a pattern repeated four times is code
      {"rrca\n rrca\n rrca\n rrca\n rrca\n ret", false},
      {"db $43,1,$43,1,$43,1,$43,1,$43,1", false},  // records of two bytes
      // A font: sixteen characters of 8 by 8, each with its bottom row blank; fifteen are not.
      {"rept 16\n db $3E,$10,$28,$44,$7C,$44,$C9,0\n endm", false},
      {"rept 15\n db $3E,$10,$28,$44,$7C,$44,$C9,0\n endm", true},
      {"ld a,1\n jr $+2\n db 0,0,0", false},        // a jump into fill
      {"ld a,1\n jr $+3\n db 0,0,0", true},         // one behind its start
  };
  for (const SweepCase& test : cases) {
    SCOPED_TRACE(test.stretch);
    Forget();
    Trace("org $8000\n ld a,0\n ret\nstretch: " + test.stretch +
          "\n db $ED,$FF,$ED,$FF,$ED,$FF\nlast: ld a,2\n ret\n");
    EXPECT_EQ(IsCodeAt("stretch"), test.code);
  }
  // Four RRCA that fall into known code starting with a fifth are code: the pattern is looked
  // for in the stretch only.
  Forget();
  Trace("org $8000\n ld a,0\n ret\nstretch: rrca\n rrca\n rrca\n rrca\nentry: rrca\n ret\n",
        {.entries = {0x8007}});
  EXPECT_TRUE(IsCodeAt("stretch"));
  // One instruction that falls into known code is as likely a stray byte of data; two are code.
  for (const auto& [bytes, code] : {std::pair{"$02", false}, std::pair{"$02,$02", true}}) {
    SCOPED_TRACE(bytes);
    Forget();
    Trace(std::string("org $8000\n ld a,0\n ret\n db $FF\nstretch: db ") + bytes +
              "\nlast: ld a,2\n ret\n",
          {.entries = {static_cast<uint16_t>(code ? 0x8006 : 0x8005)}});
    EXPECT_EQ(IsCodeAt("stretch"), code);
  }
}

// Bytes whose address the code loads are data up to the next thing the code names, however they
// read; what a path of the sweep loads says nothing, since its bytes may be data read as code.
TEST_F(CodeTraceTest, TheSweepLeavesLoadedBytesAloneAndItsOwnLoadsProveNothing) {
  // The $FF (RST $38, which no code holds here) keeps the stretch behind it from reading as
  // code from its first byte on: only the sweep takes what follows.
  Trace(R"asm(
        org $8000
        ld hl,table
        ld a,(hl)
        ret
        db $FF
uncalled:
        ld hl,other
        ret
other:  ld c,3
        ret
table:  ld b,2
        ret
)asm");
  EXPECT_EQ(RuleAt("uncalled"), TraceRule::ReadsAsCode);
  EXPECT_TRUE(IsCodeAt("other"));
  EXPECT_FALSE(IsCodeAt("table"));
  // A path of the sweep that runs into loaded bytes stops there.
  Forget();
  Trace(R"asm(
        org $8000
        ld hl,table
        ld a,(hl)
        ret
        db $FF
swept:  ld b,1
table:  ld c,2
        ret
)asm");
  EXPECT_TRUE(IsCodeAt("swept"));
  EXPECT_FALSE(IsCodeAt("table"));
}

TEST_F(CodeTraceTest, AStretchIsCodeOnlyWithPlausibleInstructionsAndTargets) {
  struct StretchCase {
    std::string stretch;
    bool code;
  };
  const std::vector<StretchCase> cases = {
      {"ld b,c\n ret", true},
      {"nop\n ret", false},
      {"rst $38\n ret", false},
      {"halt\n ret", false},
      {"ld b,b\n ret", false},
      {"db $DD\n ld b,c\n ret", false},  // an index prefix that changes nothing
      {"ld b,(ix+1)\n ret", true},
      {"db $DD\n ld b,(ix+1)\n ret", false},  // one index prefix too many
      {"ld ixh,a\n ret", false},
      {"rlc b\n ret", true},
      {"db $CB,$30\n ret", false},                  // SLL B
      {"rlc (iy+1)\n ret", true},
      {"db $FD,$CB,$01,$00\n ret", false},          // RLC (IY+1),B
      {"neg\n ret", true},
      {"db $ED,$4C\n ret", false},                  // NEG again
      {"db $ED,$70\n ret", false},                  // IN F,(C)
      {"jr $+$40", false},                          // a relative jump out of the range
      {"jp $+$40", true},                           // a jump into another ROM
      {"ld a,1\n jr stretch", true},
      {"call $8001\n ret", false},                  // into the middle of LD A,nn
      {"ld a,1\n ld b,2\n ld c,3", false},          // falls off the end of the range
      // Fill of either kind behind the code, too short to be padding, is left off it.
      {"ld a,1\n ret\n db $00", true},
      {"ld a,1\n ret\n db $FF,$FF", true},
      {"ld a,1\n ret\n db $76", true},  // the HALT behind it is left off it
  };
  for (const StretchCase& test : cases) {
    SCOPED_TRACE(test.stretch);
    Forget();
    Trace("org $8000\n ld a,0\n ret\nstretch: " + test.stretch + "\n");
    EXPECT_EQ(IsCodeAt("stretch"), test.code);
  }
  // Two $00 in a row are code (LD BC,$0000), three are padding, which cuts a stretch.
  Forget();
  Trace("org $8000\n ret\nstretch: ld bc,$0000\n ret\n");
  EXPECT_TRUE(IsCodeAt("stretch"));
  Forget();
  Trace("org $8000\n ret\nstretch: ld bc,$0000\n db 0\n ret\n");
  EXPECT_FALSE(IsCodeAt("stretch"));
}

// A table of addresses ends where the first code it leads to begins; it needs two different
// targets that read as code.
TEST_F(CodeTraceTest, ATableOfAddressesHoldsEveryWordUpToItsFirstTarget) {
  struct TableCase {
    std::string words;
    std::size_t tableWords;
  };
  const std::vector<TableCase> cases = {
      {"dw one, two, three", 3},
      {"dw one, one", 0},
      {"dw one, name", 0},
  };
  for (const TableCase& test : cases) {
    SCOPED_TRACE(test.words);
    Forget();
    Trace("org $8000\n ld hl,table\n jp (hl)\ntable: " + test.words +
          "\none: ld a,1\n ret\ntwo: ld a,2\n ret\nthree: ld a,3\n ret\nname: db \"Name\",0\n");
    const std::size_t words = (program.Label("one") - program.Label("table")) / 2u;
    for (std::size_t word = 0; word < words; ++word) {
      EXPECT_EQ(trace.roles[program.Label("table") + 2 * word] == ByteRole::Word,
                word < test.tableWords)
          << word;
    }
  }
}

// Texts are four printable characters or more, mostly letters.
TEST_F(CodeTraceTest, UnreachedCharactersAreTextWhenLongAndMostlyLetters) {
  struct TextCase {
    std::string text;
    ByteRole role;
  };
  const std::vector<TextCase> cases = {
      {"\"Name\"", ByteRole::Text},
      {"\"Nam\"", ByteRole::Byte},
      {"\"AB12\"", ByteRole::Byte},
      {"\"ABC1\"", ByteRole::Text},
      {"\"NAM\",'E'+$80", ByteRole::Text},
  };
  for (const TextCase& test : cases) {
    SCOPED_TRACE(test.text);
    Forget();
    Trace("org $8000\n ret\ntext: db " + test.text + ",0\n");
    EXPECT_EQ(Role("text"), test.role);
  }
}

TEST_F(CodeTraceTest, StepsOverTheArgumentsThatFollowRestartsAndCalls) {
  struct ArgumentCase {
    std::string call;
    std::string arguments;  // as the source writes them
    CallArguments rule;     // for the restart, or for the routine at $8100
    ByteRole firstRole;
  };
  const std::vector<ArgumentCase> cases = {
      {"rst $08", "db $3E", {0x0008, ArgumentKind::Bytes}, ByteRole::Byte},
      {"call $8100", "db 1,2,3", {0x8100, ArgumentKind::Bytes, 3}, ByteRole::Byte},
      {"call z,$8100", "dw $C3C3", {0x8100, ArgumentKind::Word}, ByteRole::Word},
      {"rst $18", "db \"Hi!\",0", {0x0018, ArgumentKind::String}, ByteRole::Text},
      {"call $8100", "db 0", {0x8100, ArgumentKind::String}, ByteRole::Byte},
  };
  for (const ArgumentCase& test : cases) {
    SCOPED_TRACE(test.call + " " + test.arguments);
    // An earlier rule for the same routine gives way to the later one.
    Trace("org $8000\n " + test.call + "\nargs: " + test.arguments +
              "\nafter: ld a,1\n ret\n ds $8100-$\n ret\n",
          {.arguments = {{test.rule.target, ArgumentKind::Bytes, 2}, test.rule}});
    EXPECT_EQ(SidesUnlikeSource(), Strings{});
    EXPECT_EQ(Role("args"), test.firstRole);
    EXPECT_EQ(Role("after"), ByteRole::Instruction);
  }
  // The roles of the arguments themselves.
  Trace("org $8000\n rst $18\ntext: db \"Hi\",0\n call $9000\nword: dw $1234\n ret\n",
        {.arguments = {{0x0018, ArgumentKind::String}, {0x9000, ArgumentKind::Word}}});
  EXPECT_EQ(Role("text"), ByteRole::Text);
  EXPECT_EQ(trace.roles[program.Label("text") + 2], ByteRole::Byte);  // the zero behind it
  EXPECT_EQ(Role("word"), ByteRole::Word);
  EXPECT_EQ(trace.roles[program.Label("word") + 1], ByteRole::WordHigh);
}

TEST_F(CodeTraceTest, LosesTheFlowVisiblyAtComputedJumpsRewrittenTargetsAndReturnAddresses) {
  Trace(R"asm(
        org $8000
start:  ld hl,(vector)
        ld (patched+1),hl
patched:
        call $8020
reads:  call skip_byte
        db 7
        ld ix,start
jump:   jp (ix)
vector: dw $8020
        ds $8020-$
        ret
skip_byte:
        ex (sp),hl
        ld e,(hl)
        ld d,0
        add hl,de
        ex (sp),hl
        ret
)asm");
  const std::vector<LostFlow> expected = {
      {program.Label("patched"), LostFlowKind::RewrittenTarget},
      {program.Label("reads"), LostFlowKind::ReturnAddressRead, program.Label("skip_byte")},
      {program.Label("jump"), LostFlowKind::ComputedJump}};
  EXPECT_EQ(trace.lostFlows, expected);
  std::vector<std::string> texts;
  for (const LostFlow& lost : trace.lostFlows) texts.push_back(LostFlowText(lost));
  EXPECT_EQ(texts, (Strings{"flow lost: the program rewrites this target",
                            "flow lost: $8021 reads its return address; arguments may follow",
                            "flow lost: jump to an address computed at run time"}));
  // The rewritten CALL is still followed to the target it holds.
  EXPECT_EQ(trace.roles[0x8020], ByteRole::Instruction);
}

TEST_F(CodeTraceTest, AJumpIntoAnInstructionKeepsTheStartThatIsJumpedTo) {
  // The $21 hides "ld a,6" as the operand of LD HL,nn from the path that falls into it; the
  // source makes the $21 a byte of data.
  Trace(R"asm(
        org $8000
start:  ld a,5
        db $21
six:    ld a,6
        ld b,a
        jr z,six
        ret
)asm");
  EXPECT_EQ(SidesUnlikeSource(), Strings{});
  EXPECT_EQ(Role("six"), ByteRole::Instruction);
  EXPECT_EQ(trace.lostFlows, (std::vector<LostFlow>{{program.Label("six"),
                                                     LostFlowKind::PathsOverlap, 0x8002}}));
  EXPECT_EQ(LostFlowText(trace.lostFlows[0]),
            "flow lost: a path also starts an instruction at $8002");
}

TEST_F(CodeTraceTest, FindsCodeThroughATableOfAddressesAndLeavesTextsAndPointersAsData) {
  Trace(R"asm(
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
)asm");
  EXPECT_EQ(SidesUnlikeSource(), Strings{});
  EXPECT_EQ(Role("routines"), ByteRole::Word);
  EXPECT_EQ(Role("first"), ByteRole::Instruction);
  EXPECT_EQ(Role("second"), ByteRole::Instruction);
  EXPECT_EQ(Role("name1"), ByteRole::Text);
  EXPECT_EQ(trace.roles[program.Label("name1") + 5], ByteRole::Byte);
  EXPECT_EQ(trace.roles[program.Label("name2") + 3], ByteRole::Text);  // "A" with bit 7 set
}

TEST_F(CodeTraceTest, UnreachedBytesAreCodeOnlyWhenTheyReadAsCodeFromEndToEnd) {
  // Nothing reaches the vectors behind the padding nor the routine behind them; the bytes
  // after the second padding read as instructions but run into the middle of "ld bc,nn".
  Trace(R"asm(
        org $8000
start:  jr main
        ds 3,$FF
vectors:
        jp print
        jp main
print:  ld a,(hl)
        or a
        ret z
        inc hl
        jr print
        ds 4
        db $3E,$01,$06
main:   ld bc,$0000
        halt
        jr main
)asm");
  EXPECT_EQ(SidesUnlikeSource(), Strings{});
}

// What the code says of bytes no path reaches comes before how they read. Each program holds
// bytes that only one rule tells right: the look of the bytes alone gets them wrong.
TEST_F(CodeTraceTest, WhatTheCodeSaysOfUnreachedBytesComesBeforeHowTheyRead) {
  struct EvidenceCase {
    std::string what;
    std::string source;
    std::vector<uint16_t> entries;
  };
  const std::vector<EvidenceCase> cases = {
      {"a restart address inside a CALL that the flow reaches, and inside a text", R"asm(
        org $0000
        jp start
r4:     ld a,4
        out ($10),a
        ret
start:  ld sp,$F000
        ld hl,text
        xor a
        call r4
        jr $
text:   db "Hello, world",0
)asm", {}},
      {"a header in front of the entry the user names", R"asm(
        org $4000
        db "AB"
        dw init,0,0,0
        ds 6
init:   ld a,1
        out ($98),a
        jr init
)asm", {0x4010}},
      {"a table of jumps that programs loaded later call, to routines that hold a NOP", R"asm(
        org $6000
start:  ld hl,name
        jp $00A2
name:   db "KEYLIB",0
        jp getkey
        jp beep
        jp clear
getkey: in a,($AA)
        nop
        ret
beep:   nop
        jr getkey
clear:  nop
        jp beep
)asm", {}},
      {"handlers in an array of structures beside their names", R"asm(
        org $8000
start:  ld hl,commands
        ld e,(hl)
        inc hl
        ld d,(hl)
        ex de,hl
        jp (hl)
commands:
        dw name1, run1, name2, run2
name1:  db "help",0
run1:   ld a,1
        ret
        db 0,$76
name2:  db "dump",0
run2:   ld a,2
        ret
        db 0,$76
)asm", {}},
      {"bytes that read as a routine, read through the address the code loads", R"asm(
        org $8000
start:  ld hl,steps
        ld b,3
step:   ld a,(hl)
        out ($40),a
        inc hl
        djnz step
        ret
steps:  db $3E,$01,$C9
)asm", {}},
  };
  for (const EvidenceCase& test : cases) {
    SCOPED_TRACE(test.what);
    Forget();
    Trace(test.source, {.entries = test.entries});
    EXPECT_EQ(SidesUnlikeSource(), Strings{});
    // No path runs into data or into another's instruction.
    EXPECT_TRUE(std::all_of(trace.lostFlows.begin(), trace.lostFlows.end(),
                            [](const LostFlow& lost) {
                              return lost.kind == LostFlowKind::ComputedJump;
                            }));
  }
}

// Data whose address the code loads is a table of pointers when half its words or more lead
// to texts and routines: the words that lead elsewhere point at a NOP.
TEST_F(CodeTraceTest, DataIsATableOfPointersWhenHalfItsWordsOrMoreArePointers) {
  struct PointerCase {
    std::string words;
    bool table;
  };
  const std::vector<PointerCase> cases = {
      {"dw name, run, other, other", true},
      {"dw name, run, other, other, other", false},
  };
  for (const PointerCase& test : cases) {
    SCOPED_TRACE(test.words);
    Forget();
    Trace(R"asm(
        org $8000
start:  ld hl,table
        ld e,(hl)
        ret
table:  )asm" + test.words + R"asm(
        dw 0
name:   db "help",0
run:    ld a,1
        ret
other:  db 0,$76
)asm");
    EXPECT_EQ(IsCodeAt("run"), test.table);
    EXPECT_EQ(RuleAt("name"), test.table ? TraceRule::PointedText : TraceRule::UnreachedText);
  }
}

// A routine whose address the code loads begins an item, or stands behind an instruction that
// ends the flow: a RET one byte back, a JR two, a JP three. The same byte elsewhere is no end.
// Elsewhere the bytes are code only because they read as code.
TEST_F(CodeTraceTest, ALoadedRoutineStandsBehindTheEndOfAFlow) {
  struct BehindCase {
    std::string before;
    bool routine;
  };
  const std::vector<BehindCase> cases = {
      {"ret", true},        {"db $C9,$76", false},
      {"jr start", true},   {"db $18", false},      {"db $18,$76,$76", false},
      {"jp start", true},   {"db $C3,$76", false},  {"db $C3,$76,$76,$76", false},
  };
  for (const BehindCase& test : cases) {
    SCOPED_TRACE(test.before);
    Forget();
    Trace("org $8000\nstart: ld hl,routine\n push hl\n ret\n db $76\n " + test.before +
          "\nroutine: ld a,1\n ret\n db 0,$76\n");
    EXPECT_EQ(RuleAt("routine") == TraceRule::LoadedRoutine, test.routine);
  }
}

// Bytes that LD rr,nn loads the address of and that one of the next four instructions reads
// through rr are data, however they read; loading rr again first makes them a routine.
TEST_F(CodeTraceTest, BytesReadThroughTheLoadedPairAreDataUntilThePairIsLoadedAgain) {
  struct ReadCase {
    std::string code;
    bool routine;
  };
  const std::vector<ReadCase> cases = {
      {"ld hl,steps\n ld a,(hl)", false},
      {"ld hl,steps\n ld hl,start\n ld a,(hl)", true},
      {"ld hl,steps\n ld de,start\n ld a,(hl)", false},
      {"ld hl,steps\n inc b\n inc b\n inc b\n ld a,(hl)", false},
      {"ld hl,steps\n inc b\n inc b\n inc b\n inc b\n ld a,(hl)", true},
  };
  for (const ReadCase& test : cases) {
    SCOPED_TRACE(test.code);
    Forget();
    Trace("org $8000\nstart: " + test.code + "\n out ($40),a\n ret\nsteps: db $3E,$01,$C9\n");
    EXPECT_EQ(IsCodeAt("steps"), test.routine);
  }
}

// A text that no path reaches ends with a zero of its own stretch: the NOP that a path reaches
// right behind it stays an instruction. (The "v" of the text is HALT: it reads as no code.)
TEST_F(CodeTraceTest, AnUnreachedTextEndsWithAZeroInsideItsStretch) {
  Trace("org $8000\n jr code\ntext: db \"Moved\",0\ncode: ret\n");
  EXPECT_EQ(RuleAt("text"), TraceRule::ZeroEndedText);
  Forget();
  Trace("org $8000\n jr code\ntext: db \"Moved\"\ncode: nop\n ret\n");
  EXPECT_EQ(RuleAt("text"), TraceRule::UnreachedText);
  EXPECT_EQ(Role("code"), ByteRole::Instruction);
}

// A chain of routines, each found only through the address the one before loads, is found a
// round a piece for 64 rounds: the start in the first, the 63rd piece behind it in the last.
TEST_F(CodeTraceTest, UnreachedBytesAreJudgedFor64Rounds) {
  std::string source = "org $8000\n";
  for (int piece = 0; piece < 66; ++piece) {
    const std::string name = "piece" + std::to_string(piece);
    source += name + ": ld hl,piece" + std::to_string(piece + 1) + "\n ret\n ds 4\n";
  }
  Trace(source + "piece66: ret\n");
  EXPECT_TRUE(IsCodeAt("piece63"));
  EXPECT_FALSE(IsCodeAt("piece64"));
}

TEST_F(CodeTraceTest, TheUsersMarksWin) {
  // A byte mark stops the path that runs into it; a code mark starts one.
  SetUserMark(0x8004, MarkByte);
  SetUserMark(0x8010, MarkCode);
  Trace(R"asm(
        org $8000
        ld a,1
        ld b,2
        ld c,0
        ret
        ds $8010-$
        ld a,(hl)
        ret
)asm");
  EXPECT_EQ(trace.roles[0x8002], ByteRole::Instruction);
  EXPECT_FALSE(IsCode(trace.roles[0x8004]));
  EXPECT_EQ(trace.lostFlows,
            (std::vector<LostFlow>{{0x8002, LostFlowKind::RunsIntoData, 0x8004}}));
  EXPECT_EQ(LostFlowText(trace.lostFlows[0]), "flow lost: runs into data at $8004");
  EXPECT_EQ(trace.roles[0x8010], ByteRole::Instruction);
  EXPECT_EQ(trace.roles[0x8011], ByteRole::Instruction);

  // The result becomes marks around the user's own; marks of an earlier trace outside the
  // range go.
  image.marks[0x9000] = MarkByte;
  image.marks[0x8005] = MarkWord;
  ApplyTrace(trace, image, userMarked);
  EXPECT_EQ(image.marks[0x8004], MarkByte);
  EXPECT_EQ(image.marks[0x8005], MarkByte);
  EXPECT_EQ(image.marks[0x8000], MarkCode);
  EXPECT_EQ(image.marks[0x8010], MarkCode);
  EXPECT_EQ(image.marks[0x9000], MarkCode);
  userMarked.reset(0x8004);
  SetUserMark(0x8000, MarkWord);
  ApplyTrace(trace, image, userMarked);
  EXPECT_EQ(image.marks[0x8000], MarkWord);
  EXPECT_EQ(image.marks[0x8004], MarkByte);  // now the trace's own
}

// The user's marks that run on past the end of the range are noted up to it.
TEST_F(CodeTraceTest, TheUsersMarksAreNotedUpToTheEndOfTheRange) {
  for (uint16_t address = 0x8002; address <= 0x8005; ++address) SetUserMark(address, MarkByte);
  Trace("org $8000\n ret\n db 1,2,3\n");
  ASSERT_EQ(trace.ranges.size(), 1u);
  ASSERT_FALSE(trace.ranges[0].notes.empty());
  EXPECT_EQ(trace.ranges[0].notes.front(), (TraceNote{0x8002, 0x8003, {TraceRule::UserByte}}));
}

// A trace cancelled at any question gives nothing, whether it follows paths or judges unreached
// bytes then; one that is never cancelled asks each of them once.
TEST_F(CodeTraceTest, ATraceCancelledAtAnyQuestionGivesNothing) {
  Trace("org $8000\n ret\n ld a,1\n ret\n db \"Text\",0\n");
  const TraceRequest request{0x8000, static_cast<int32_t>(program.End())};
  int questions = 0;
  ASSERT_TRUE(TraceCode(image, userMarked, request, [&] { return ++questions < 0; }));
  ASSERT_GT(questions, 1);
  for (int cancelAt = 1; cancelAt <= questions; ++cancelAt) {
    int asked = 0;
    EXPECT_FALSE(TraceCode(image, userMarked, request, [&] { return ++asked == cancelAt; }))
        << cancelAt;
  }
}

// Ranges traced together give what each gives alone, though the first piece calls, loads,
// stores into and reads through addresses of the second (whose trace must not take them for
// its own findings), and the second is traced twice.
TEST_F(CodeTraceTest, RangesTracedTogetherGiveWhatEachGivesAlone) {
  program = AssembleText(R"asm(
        org $0000
two:    jp target
        ds $0008-$,$FF
rst8:   ld a,1
        ret
        ds $0010-$,$FF
table:  dw r1, r2
r1:     ld a,2
        ret
r2:     ld a,3
        ret
        ds 3,$FF
steps:  ld b,c
        ret
        ds 3,$FF
target: ld hl,menu
        ret
menu:   dw name1, run1, name2, run2
name1:  db "help",0
run1:   ld a,1
        ret
        db 0,$76
name2:  db "dump",0
run2:   ld a,2
        ret
        ds $0060-$,$FF
one:    call rst8
        ld hl,table
        ld (two+1),hl
        ld de,steps
        ld a,(de)
        ld hl,one
        jp (hl)
)asm");
  ASSERT_TRUE(program.assembled) << program.messages;
  std::copy(program.bytes.begin(), program.bytes.end(), image.bytes.begin());
  const std::vector<uint16_t> entries = {program.Label("one")};
  const TraceRequest one{program.Label("one"), static_cast<int32_t>(program.End()), entries};
  const TraceRequest two{0, program.Label("one"), entries};
  const std::vector<TraceRequest> requests = {one, two, two};
  const std::optional<CodeTrace> together =
      TraceCode(image, userMarked, requests, [] { return false; });
  ASSERT_TRUE(together);
  ASSERT_EQ(together->ranges.size(), requests.size());
  std::vector<LostFlow> lostFlows;
  for (std::size_t index = 0; index < requests.size(); ++index) {
    SCOPED_TRACE(index);
    const CodeTrace alone = TraceCode(image, userMarked, requests[index]);
    const TracedRange& range = together->ranges[index];
    EXPECT_EQ(range.start, alone.ranges[0].start);
    EXPECT_EQ(range.stop, alone.ranges[0].stop);
    EXPECT_EQ(range.notes, alone.ranges[0].notes);
    EXPECT_TRUE(std::equal(alone.roles.begin() + range.start, alone.roles.begin() + range.stop,
                           together->roles.begin() + range.start));
    lostFlows.insert(lostFlows.end(), alone.lostFlows.begin(), alone.lostFlows.end());
  }
  EXPECT_EQ(together->lostFlows, lostFlows);
}

// Random bytes make paths into the middle of instructions everywhere: the instructions the trace
// keeps never overlap, each holds exactly its bytes, and the listing made from the marks it
// leaves lists each of them as the instruction it is and every other byte as data.
TEST(CodeTraceOnRandomBytes, InstructionsNeverOverlapAndTheListingFollowsThem) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    MemoryImage image;
    const std::vector<uint8_t> bytes = MakeRandomImage(seed);
    std::copy(bytes.begin(), bytes.end(), image.bytes.begin());
    const int32_t start = static_cast<int32_t>(seed * 0x1000);
    TraceRequest request{start, 0xF000};
    for (int32_t entry = start; entry < 0xF000; entry += 97) {
      request.entries.push_back(static_cast<uint16_t>(entry));
    }
    const CodeTrace trace = TraceCode(image, AddressSet{}, request);
    ApplyTrace(trace, image, AddressSet{});
    uint32_t expected = static_cast<uint32_t>(start);
    std::size_t instructions = 0;
    ForEachItem(image, start, 0xF000, [&](const Item& item) {
      EXPECT_EQ(item.address, expected);
      const ByteRole role = trace.roles[item.address];
      if (item.kind == ItemKind::Instruction) {
        ++instructions;
        EXPECT_EQ(role, ByteRole::Instruction) << item.address;
        for (uint32_t offset = 1; offset < item.length; ++offset) {
          EXPECT_EQ(trace.roles[item.address + offset], ByteRole::InInstruction);
        }
      } else {
        EXPECT_FALSE(IsCode(role)) << item.address;
      }
      expected = item.address + item.length;
      return !::testing::Test::HasFailure();
    });
    EXPECT_EQ(expected, 0xF000u);
    EXPECT_GT(instructions, 1000u);
  }
}

}  // namespace
