// Arguments behind calls, read off the routine that takes them: one small program assembled by
// pasmo for each way a routine reads them, traced as a user would trace it, with nothing told.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/inline_arguments.h"
#include "engine/trace_reasons.h"
#include "tests/common/assembled_program.h"

namespace {

struct ShapeCase {
  const char* name;
  const char* source;  // calls routine; the bytes behind each call are data in the source
  std::optional<InlineArguments> shape;
};

// Two calls of the routine, each followed by its arguments and by code.
#define CALLS(call, first, second) \
  "        org $8000\n"           \
  "start:  " call "\n"            \
  "        " first "\n"           \
  "        ld b,a\n"               \
  "        " call "\n"            \
  "        " second "\n"          \
  "        ld c,a\n"               \
  "        ret\n"

const ShapeCase Cases[] = {
    {"a byte stepped over on the stack",
     CALLS("call routine", "db 5", "db 6") R"asm(
routine: ex (sp),hl
        inc hl
        ex (sp),hl
        ret
)asm",
     InlineArguments{ArgumentEnd::Count, 1}},
    {"a word read through the popped address, then a jump behind it",
     CALLS("call routine", "dw $1234", "dw $5678") R"asm(
routine: pop hl
        ld e,(hl)
        inc hl
        ld d,(hl)
        inc hl
        jp (hl)
)asm",
     InlineArguments{ArgumentEnd::Count, 2}},
    {"characters up to a zero, each printed",
     CALLS("call routine", "db \"Hello\",0", "db \"Bye\",0") R"asm(
routine: ex (sp),hl
next:   ld a,(hl)
        inc hl
        or a
        jr z,done
        call print
        jr next
done:   ex (sp),hl
        ret
print:  out ($98),a
        ret
)asm",
     InlineArguments{ArgumentEnd::Zero}},
    {"characters up to one with bit 7 set",
     CALLS("call routine", "db \"Hell\",'o'+$80", "db \"By\",'e'+$80") R"asm(
routine: pop hl
next:   ld a,(hl)
        inc hl
        or a
        jp p,next
        push hl
        ret
)asm",
     InlineArguments{ArgumentEnd::TopBit}},
    {"characters up to one with bit 7 set, compared with $80",
     CALLS("call routine", "db \"Hell\",'o'+$80", "db \"By\",'e'+$80") R"asm(
routine: ex (sp),hl
next:   ld a,(hl)
        inc hl
        cp $80
        jr c,next
        ex (sp),hl
        ret
)asm",
     InlineArguments{ArgumentEnd::TopBit}},
    {"characters up to one with bit 7 set, shifted out",
     CALLS("call routine", "db \"Hell\",'o'+$80", "db \"By\",'e'+$80") R"asm(
routine: ex (sp),hl
next:   ld a,(hl)
        inc hl
        add a,a
        jr nc,next
        ex (sp),hl
        ret
)asm",
     InlineArguments{ArgumentEnd::TopBit}},
    {"two bytes stepped over, then a jump behind them",
     CALLS("call routine", "db 1,2", "db 3,4") R"asm(
routine: pop hl
        inc hl
        inc hl
        jp (hl)
)asm",
     InlineArguments{ArgumentEnd::Count, 2}},
    {"a loop that reads through another pair",
     CALLS("call routine", "db 5", "db 6") R"asm(
routine: ex (sp),hl
next:   ld a,(de)
        inc de
        or a
        jr nz,next
        inc hl
        ex (sp),hl
        ret
)asm",
     InlineArguments{ArgumentEnd::Count, 1}},
    {"a zero compared with CP 0",
     CALLS("call routine", "db \"Hi\",0", "db \"Yo\",0") R"asm(
routine: ex (sp),hl
next:   ld a,(hl)
        inc hl
        cp 0
        jr nz,next
        ex (sp),hl
        ret
)asm",
     InlineArguments{ArgumentEnd::Zero}},
    {"a register saved before the address is taken",
     CALLS("call routine", "db 5", "db 6") R"asm(
routine: push bc
        pop bc
        ex (sp),hl
        inc hl
        ex (sp),hl
        ret
)asm",
     InlineArguments{ArgumentEnd::Count, 1}},
    {"the address moved to DE and back",
     CALLS("call routine", "db 5", "db 6") R"asm(
routine: pop hl
        ex de,hl
        inc de
        ex de,hl
        jp (hl)
)asm",
     InlineArguments{ArgumentEnd::Count, 1}},
    {"bytes up to an end byte",
     CALLS("call routine", "db 1,2,3,$FF", "db 4,$FF") R"asm(
routine: ex (sp),hl
next:   ld a,(hl)
        inc hl
        cp $FF
        jr nz,next
        ex (sp),hl
        ret
)asm",
     InlineArguments{ArgumentEnd::Byte, 0, 0xFF}},
    {"a routine that reads an error number and never comes back",
     CALLS("call routine", "db 7", "db 8") R"asm(
routine: pop hl
        ld l,(hl)
        ld sp,$FF00
        jp $0000
)asm",
     InlineArguments{ArgumentEnd::Count, 1, 0, false}},
};

// Routines that take their return address in ways that cannot be told, or not at all.
const ShapeCase Untold[] = {
    {"a carry out of a comparison with another byte says nothing of bit 7",
     CALLS("call routine", "db 5", "db 6") R"asm(
routine: ex (sp),hl
next:   ld a,(hl)
        inc hl
        cp $20
        jr nc,next
        ex (sp),hl
        ret
)asm",
     std::nullopt},
    {"a carry out of another addition says nothing of bit 7",
     CALLS("call routine", "db 5", "db 6") R"asm(
routine: ex (sp),hl
next:   ld a,(hl)
        inc hl
        add a,b
        jr nc,next
        ex (sp),hl
        ret
)asm",
     std::nullopt},
    {"the address is stepped on by a computed amount",
     CALLS("call routine", "db 5", "db 6") R"asm(
routine: ex (sp),hl
        ld e,(hl)
        ld d,0
        add hl,de
        ex (sp),hl
        ret
)asm",
     std::nullopt},
    {"a routine that only saves a register",
     CALLS("call routine", "ld a,1", "ld a,2") R"asm(
routine: push hl
        ld hl,0
        pop hl
        ret
)asm",
     std::nullopt},
};

struct Traced {
  AssembledProgram program;
  MemoryImage image;
  CodeTrace trace;
};

Traced TraceProgram(const char* source, std::vector<CallArguments> rules = {}) {
  Traced traced;
  traced.program = AssembleText(source);
  const AssembledProgram& program = traced.program;
  std::copy(program.bytes.begin(), program.bytes.end(), traced.image.bytes.begin() + program.origin);
  TraceRequest request{program.origin, static_cast<int32_t>(program.End())};
  request.arguments = std::move(rules);
  traced.trace = TraceCode(traced.image, AddressSet{}, request);
  return traced;
}

// The addresses the trace puts on the other side than the source.
std::vector<uint32_t> SidesUnlikeSource(const Traced& traced) {
  std::vector<uint32_t> differences;
  for (std::size_t offset = 0; offset < traced.program.bytes.size(); ++offset) {
    const uint32_t address = traced.program.origin + offset;
    if (IsCode(traced.trace.roles[address]) != traced.program.code[offset]) {
      differences.push_back(address);
    }
  }
  return differences;
}

TEST(InlineArguments, EachShapeIsReadOffTheRoutineAndTheCodeGoesOnBehindThem) {
  for (const ShapeCase& test : Cases) {
    SCOPED_TRACE(test.name);
    const Traced traced = TraceProgram(test.source);
    ASSERT_TRUE(traced.program.assembled) << traced.program.messages;
    EXPECT_EQ(InferInlineArguments(traced.image, traced.program.Label("routine")), test.shape);
    EXPECT_EQ(SidesUnlikeSource(traced), std::vector<uint32_t>{});
    EXPECT_TRUE(std::none_of(traced.trace.lostFlows.begin(), traced.trace.lostFlows.end(),
                             [](const LostFlow& lost) {
                               return lost.kind == LostFlowKind::ReturnAddressRead;
                             }));
  }
}

TEST(InlineArguments, AWayOfReadingThatCannotBeToldIsLeftToTheUser) {
  for (const ShapeCase& test : Untold) {
    SCOPED_TRACE(test.name);
    const Traced traced = TraceProgram(test.source);
    ASSERT_TRUE(traced.program.assembled) << traced.program.messages;
    EXPECT_EQ(InferInlineArguments(traced.image, traced.program.Label("routine")), std::nullopt);
  }
  // The one that reads stays a lost flow to look at; the one that only saves HL is no loss.
  const Traced computed = TraceProgram(Untold[2].source);
  ASSERT_EQ(computed.trace.lostFlows.size(), 2u);
  EXPECT_EQ(computed.trace.lostFlows[0].kind, LostFlowKind::ReturnAddressRead);
  EXPECT_TRUE(TraceProgram(Untold[3].source).trace.lostFlows.empty());
}

// A routine that gives its return address back as it took it takes no arguments, though it
// may move it through the other registers (EXX) and step another HL on its way.
TEST(InlineArguments, AnAddressGivenBackAsTakenMeansNone) {
  const char* const routines[] = {
      R"asm(
        org $8000
routine: ex (sp),hl
        ex (sp),hl
        ret
)asm",
      R"asm(
        org $8000
routine: exx
        ex (sp),hl
        exx
        inc hl
        exx
        ex (sp),hl
        exx
        ret
)asm"};
  for (const char* source : routines) {
    SCOPED_TRACE(source);
    const Traced traced = TraceProgram(source);
    ASSERT_TRUE(traced.program.assembled) << traced.program.messages;
    EXPECT_EQ(InferInlineArguments(traced.image, 0x8000), (InlineArguments{ArgumentEnd::Count, 0}));
  }
}

// A routine takes its return address within its first twelve instructions, or is no taker.
TEST(InlineArguments, TheAddressIsTakenAtOnceOrNotAtAll) {
  for (const int nops : {11, 12}) {
    SCOPED_TRACE(nops);
    const std::string source = "        org $8000\n        ds " + std::to_string(nops) +
                               ",0\n        ex (sp),hl\n        inc hl\n        ex (sp),hl\n"
                               "        ret\n";
    const Traced traced = TraceProgram(source.c_str());
    ASSERT_TRUE(traced.program.assembled) << traced.program.messages;
    const std::optional<InlineArguments> expected =
        nops < 12 ? std::optional(InlineArguments{ArgumentEnd::Count, 1}) : std::nullopt;
    EXPECT_EQ(InferInlineArguments(traced.image, 0x8000), expected);
  }
}

// A restart is called like any routine, and a routine can reach the code that reads through a
// jump: the RST at $18 jumps to the one at $10.
TEST(InlineArguments, RestartsAndRoutinesReachedByAJumpTakeThemToo) {
  const Traced traced = TraceProgram(R"asm(
        org 0
        jp start
        ds $10-$
stepper: ex (sp),hl
        inc hl
        ex (sp),hl
        ret
        ds $18-$
        jr stepper
start:  rst $10
        db $C3
        rst $18
        db $CD
        ld a,b
        ret
)asm");
  ASSERT_TRUE(traced.program.assembled) << traced.program.messages;
  EXPECT_EQ(InferInlineArguments(traced.image, 0x18), (InlineArguments{ArgumentEnd::Count, 1}));
  EXPECT_EQ(SidesUnlikeSource(traced), std::vector<uint32_t>{});
  const std::vector<TraceRegion> regions = TraceRegions(traced.trace, traced.image);
  const uint16_t argument = traced.program.Label("start") + 1;
  EXPECT_EQ(RegionText(*RegionAt(regions, argument)),
            "$001B-$001B: data, the arguments of the RST at $001A: the routine at $0010 reads them");
}

// The characters of a string behind a call are text, its last one with bit 7 set too; the
// zero that ends one is a byte. "call routine" takes $8000-$8002.
TEST(InlineArguments, TheCharactersOfAStringAreText) {
  const Traced zero = TraceProgram(Cases[2].source);    // "Hello",0
  const Traced topBit = TraceProgram(Cases[3].source);  // "Hell",'o'+$80
  ASSERT_EQ(std::string(Cases[2].name), "characters up to a zero, each printed");
  ASSERT_EQ(std::string(Cases[3].name), "characters up to one with bit 7 set");
  ASSERT_TRUE(zero.program.assembled && topBit.program.assembled);
  EXPECT_EQ(zero.trace.roles[0x8003], ByteRole::Text);
  EXPECT_EQ(zero.trace.roles[0x8008], ByteRole::Byte);
  EXPECT_EQ(topBit.trace.roles[0x8003], ByteRole::Text);
  EXPECT_EQ(topBit.trace.roles[0x8007], ByteRole::Text);
}

// What the user says of a routine wins over what its code says.
TEST(InlineArguments, TheUsersRuleWins) {
  const Traced inferred = TraceProgram(Cases[0].source);
  ASSERT_TRUE(inferred.program.assembled);
  const uint16_t routine = inferred.program.Label("routine");
  const Traced told = TraceProgram(Cases[0].source, {{routine, ArgumentKind::Bytes, 2}});
  // Behind the first call: the argument, then "ld b,a", which the rule takes as a second byte.
  EXPECT_EQ(inferred.trace.roles[0x8003], ByteRole::Byte);
  EXPECT_EQ(inferred.trace.roles[0x8004], ByteRole::Instruction);
  EXPECT_EQ(told.trace.roles[0x8004], ByteRole::Byte);
}

}  // namespace
