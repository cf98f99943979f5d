// The unprefixed opcode page, with the forms a DD or FD prefix gives it through the name tables.
#include <string>

#include "engine/hex_text.h"
#include "engine/name_tables.h"
#include "engine/opcode_pages.h"

namespace {

// ADD, ADC and SBC name the accumulator ("ADD A,B"); SUB, AND, XOR, OR and CP do not.
bool AluNamesAccumulator(int y) { return y == 0 || y == 1 || y == 3; }

// DJNZ and JR count from the address behind the instruction, prefix bytes included.
std::string DescribeRelativeJump(int y) {
  switch (y) {
    case 0: return "NOP";
    case 1: return "EX AF,AF'";
    case 2: return JoinText({"DJNZ ", RelativeTargetSlot});
    case 3: return JoinText({"JR ", RelativeTargetSlot});
    default: return JoinText({"JR ", ConditionName(y - 4), ",", RelativeTargetSlot});
  }
}

// Three of the loads through a direct address are written with two blanks after "LD"
// ("LD  ($1234),HL"); "LD HL,($1234)" has one. Listings and saved files rely on these texts.
std::string DescribeIndirectLoad(int y, IndexPrefix mode) {
  switch (y) {
    case 0: return "LD (BC),A";
    case 1: return "LD A,(BC)";
    case 2: return "LD (DE),A";
    case 3: return "LD A,(DE)";
    case 4: return JoinText({"LD  (", WordSlot, "),", HLPairName(mode)});
    case 5: return JoinText({"LD ", HLPairName(mode), ",(", WordSlot, ")"});
    case 6: return JoinText({"LD  (", WordSlot, "),A"});
    default: return JoinText({"LD  A,(", WordSlot, ")"});
  }
}

// The (IX+d) operand's displacement comes right after the opcode, before any immediate byte,
// as the slots of "LD (IX+d),n" stand in the text.
std::string DescribeGroup0(const OpcodeFields& f, IndexPrefix mode) {
  switch (f.z) {
    case 0: return DescribeRelativeJump(f.y);
    case 1:
      if (f.q == 1) {
        return JoinText({"ADD ", HLPairName(mode), ",", RegisterPairName(f.p, mode)});
      }
      return JoinText({"LD ", RegisterPairName(f.p, mode), ",", WordSlot});
    case 2: return DescribeIndirectLoad(f.y, mode);
    case 3: return JoinText({f.q == 1 ? "DEC " : "INC ", RegisterPairName(f.p, mode)});
    case 4: return JoinText({"INC ", RegisterName(f.y, mode)});
    case 5: return JoinText({"DEC ", RegisterName(f.y, mode)});
    case 6: return JoinText({"LD ", RegisterName(f.y, mode), ",", ByteSlot});
    default: return std::string(AccumulatorOpName(f.y));
  }
}

// Beside an indexed memory operand the other register stays plain: DD 66 d is LD H,(IX+d).
std::string DescribeGroup1(const OpcodeFields& f, IndexPrefix mode) {
  if (f.y == 6 && f.z == 6) return "HALT";
  if (mode != IndexNone && f.z == 6) {
    return JoinText({"LD ", PlainRegisterName(f.y), ",", RegisterName(6, mode)});
  }
  if (mode != IndexNone && f.y == 6) {
    return JoinText({"LD ", RegisterName(6, mode), ",", PlainRegisterName(f.z)});
  }
  return JoinText({"LD ", RegisterName(f.y, mode), ",", RegisterName(f.z, mode)});
}

std::string DescribeGroup2(const OpcodeFields& f, IndexPrefix mode) {
  return JoinText(
      {AluName(f.y), AluNamesAccumulator(f.y) ? "A," : " ", RegisterName(f.z, mode)});
}

// CB (y = 1) opens a page of its own and has no entry here.
std::string DescribeGroup3Misc(int y, IndexPrefix mode) {
  switch (y) {
    case 0: return JoinText({"JP ", WordSlot});
    case 1: return "";
    case 2: return JoinText({"OUT (", ByteSlot, "),A"});
    case 3: return JoinText({"IN A,(", ByteSlot, ")"});
    case 4: return JoinText({"EX (SP),", HLPairName(mode)});
    case 5: return "EX DE,HL";
    case 6: return "DI";
    default: return "EI";
  }
}

std::string DescribeGroup3(const OpcodeFields& f, IndexPrefix mode) {
  switch (f.z) {
    case 0: return JoinText({"RET ", ConditionName(f.y)});
    case 1:
      if (f.q == 0) return JoinText({"POP ", StackPairName(f.p, mode)});
      switch (f.p) {
        case 0: return "RET";
        case 1: return "EXX";
        case 2: return JoinText({"JP (", HLPairName(mode), ")"});
        default: return JoinText({"LD SP,", HLPairName(mode)});
      }
    case 2: return JoinText({"JP ", ConditionName(f.y), ",", WordSlot});
    case 3: return DescribeGroup3Misc(f.y, mode);
    case 4: return JoinText({"CALL ", ConditionName(f.y), ",", WordSlot});
    case 5:
      if (f.q == 0) return JoinText({"PUSH ", StackPairName(f.p, mode)});
      // p = 1 and p = 3 are the DD and FD prefixes; p = 2 is ED, a page of its own.
      return f.p == 0 ? JoinText({"CALL ", WordSlot}) : "";
    case 6: return JoinText({AluName(f.y), AluNamesAccumulator(f.y) ? "A," : "", ByteSlot});
    default: return JoinText({"RST ", HexByte(f.y * 8)});
  }
}

}  // namespace

std::string DescribeMainPage(uint8_t opcode, IndexPrefix mode) {
  const OpcodeFields fields = SplitOpcode(opcode);
  switch (fields.x) {
    case 0: return DescribeGroup0(fields, mode);
    case 1: return DescribeGroup1(fields, mode);
    case 2: return DescribeGroup2(fields, mode);
    default: return DescribeGroup3(fields, mode);
  }
}
