// The unprefixed opcode page, with the forms a DD or FD prefix gives it through the name tables.
#include <string>

#include "engine/decoder_state.h"
#include "engine/line_emission.h"
#include "engine/name_tables.h"
#include "engine/opcode_pages.h"

namespace {

// ADD, ADC and SBC name the accumulator ("ADD A,B"); SUB, AND, XOR, OR and CP do not.
bool AluNamesAccumulator(int y) { return y == 0 || y == 1 || y == 3; }

// The (IX+d) operand's displacement comes right after the opcode, before any immediate byte.
void FetchDisplacementFor(int registerIndex) {
  if (registerIndex == 6 && IndexMode != IndexNone) FetchDisplacement();
}

// DJNZ and JR count from the address behind the instruction, prefix bytes included.
std::string RelativeTarget() {
  const uint8_t offset = FetchByte();
  return HexWord(Pc + SignExtend(offset));
}

void DecodeRelativeJump(int y) {
  switch (y) {
    case 0: return EmitText({"NOP"});
    case 1: return EmitText({"EX AF,AF'"});
    case 2: return EmitText({"DJNZ ", RelativeTarget()});
    case 3: return EmitText({"JR ", RelativeTarget()});
    default: return EmitText({"JR ", ConditionName(y - 4), ",", RelativeTarget()});
  }
}

// Three of the loads through a direct address are written with two blanks after "LD"
// ("LD  ($1234),HL"); "LD HL,($1234)" has one. Listings and saved files rely on these texts.
void DecodeIndirectLoad(int y) {
  switch (y) {
    case 0: return EmitText({"LD (BC),A"});
    case 1: return EmitText({"LD A,(BC)"});
    case 2: return EmitText({"LD (DE),A"});
    case 3: return EmitText({"LD A,(DE)"});
  }
  const std::string address = HexWord(FetchWord());
  switch (y) {
    case 4: return EmitText({"LD  (", address, "),", HLPairName()});
    case 5: return EmitText({"LD ", HLPairName(), ",(", address, ")"});
    case 6: return EmitText({"LD  (", address, "),A"});
    default: return EmitText({"LD  A,(", address, ")"});
  }
}

void DecodeGroup0(const OpcodeFields& f) {
  switch (f.z) {
    case 0: return DecodeRelativeJump(f.y);
    case 1:
      if (f.q == 1) return EmitText({"ADD ", HLPairName(), ",", RegisterPairName(f.p)});
      return EmitText({"LD ", RegisterPairName(f.p), ",", HexWord(FetchWord())});
    case 2: return DecodeIndirectLoad(f.y);
    case 3: return EmitText({f.q == 1 ? "DEC " : "INC ", RegisterPairName(f.p)});
    case 4:
      FetchDisplacementFor(f.y);
      return EmitText({"INC ", RegisterName(f.y)});
    case 5:
      FetchDisplacementFor(f.y);
      return EmitText({"DEC ", RegisterName(f.y)});
    case 6: {
      FetchDisplacementFor(f.y);
      const uint8_t value = FetchByte();
      return EmitText({"LD ", RegisterName(f.y), ",", HexByte(value)});
    }
    default: return EmitText({AccumulatorOpName(f.y)});
  }
}

// Beside an indexed memory operand the other register stays plain: DD 66 d is LD H,(IX+d).
void DecodeGroup1(const OpcodeFields& f) {
  if (f.y == 6 && f.z == 6) return EmitText({"HALT"});
  if (IndexMode != IndexNone && f.z == 6) {
    FetchDisplacement();
    return EmitText({"LD ", PlainRegisterName(f.y), ",", RegisterName(6)});
  }
  if (IndexMode != IndexNone && f.y == 6) {
    FetchDisplacement();
    return EmitText({"LD ", RegisterName(6), ",", PlainRegisterName(f.z)});
  }
  EmitText({"LD ", RegisterName(f.y), ",", RegisterName(f.z)});
}

void DecodeGroup2(const OpcodeFields& f) {
  FetchDisplacementFor(f.z);
  EmitText({AluName(f.y), AluNamesAccumulator(f.y) ? "A," : " ", RegisterName(f.z)});
}

void DecodeGroup3Misc(int y) {
  switch (y) {
    case 0: return EmitText({"JP ", HexWord(FetchWord())});
    case 1: return DecodeCBPage();
    case 2: return EmitText({"OUT (", HexByte(FetchByte()), "),A"});
    case 3: return EmitText({"IN A,(", HexByte(FetchByte()), ")"});
    case 4: return EmitText({"EX (SP),", HLPairName()});
    case 5: return EmitText({"EX DE,HL"});
    case 6: return EmitText({"DI"});
    default: return EmitText({"EI"});
  }
}

void DecodeGroup3(const OpcodeFields& f) {
  switch (f.z) {
    case 0: return EmitText({"RET ", ConditionName(f.y)});
    case 1:
      if (f.q == 0) return EmitText({"POP ", StackPairName(f.p)});
      switch (f.p) {
        case 0: return EmitText({"RET"});
        case 1: return EmitText({"EXX"});
        case 2: return EmitText({"JP (", HLPairName(), ")"});
        default: return EmitText({"LD SP,", HLPairName()});
      }
    case 2: return EmitText({"JP ", ConditionName(f.y), ",", HexWord(FetchWord())});
    case 3: return DecodeGroup3Misc(f.y);
    case 4: return EmitText({"CALL ", ConditionName(f.y), ",", HexWord(FetchWord())});
    case 5:
      if (f.q == 0) return EmitText({"PUSH ", StackPairName(f.p)});
      // p = 1 and p = 3 are the DD and FD prefixes, which DecodeItem has taken already.
      if (f.p == 0) return EmitText({"CALL ", HexWord(FetchWord())});
      return DecodeEDPage();
    case 6: {
      const uint8_t value = FetchByte();
      return EmitText({AluName(f.y), AluNamesAccumulator(f.y) ? "A," : "", HexByte(value)});
    }
    default: return EmitText({"RST ", HexByte(f.y * 8)});
  }
}

}  // namespace

void DecodeMainPage(uint8_t opcode) {
  const OpcodeFields fields = SplitOpcode(opcode);
  switch (fields.x) {
    case 0: return DecodeGroup0(fields);
    case 1: return DecodeGroup1(fields);
    case 2: return DecodeGroup2(fields);
    default: return DecodeGroup3(fields);
  }
}
