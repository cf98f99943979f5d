// The unprefixed opcode page, with the forms a DD or FD prefix gives it through the name tables.
#include "engine/hex_text.h"
#include "engine/name_tables.h"
#include "engine/opcode_pages.h"

namespace {

// ADD, ADC and SBC name the accumulator ("ADD A,B"); SUB, AND, XOR, OR and CP do not.
bool AluNamesAccumulator(int y) { return y == 0 || y == 1 || y == 3; }

// DJNZ and JR count from the address behind the instruction, prefix bytes included.
OpcodeDescription DescribeRelativeJump(int y) {
  switch (y) {
    case 0: return Describe(Mnemonic::NOP);
    case 1:
      return Describe(Mnemonic::EX, {" ", NamedRegister(Register::AF), ",",
                                     NamedRegister(Register::AFAlternate)});
    case 2: return Describe(Mnemonic::DJNZ, {" ", RelativeTargetOperand});
    case 3: return Describe(Mnemonic::JR, {" ", RelativeTargetOperand});
    default: return Describe(Mnemonic::JR, {" ", ConditionName(y - 4), ",", RelativeTargetOperand});
  }
}

// Three of the loads through a direct address are written with two blanks after "LD"
// ("LD  ($1234),HL"); "LD HL,($1234)" has one. Listings and saved files rely on these texts.
OpcodeDescription DescribeIndirectLoad(int y, IndexPrefix mode) {
  switch (y) {
    case 0: return Describe(Mnemonic::LD, {" ", MemoryAt(Register::BC), ",", Accumulator});
    case 1: return Describe(Mnemonic::LD, {" ", Accumulator, ",", MemoryAt(Register::BC)});
    case 2: return Describe(Mnemonic::LD, {" ", MemoryAt(Register::DE), ",", Accumulator});
    case 3: return Describe(Mnemonic::LD, {" ", Accumulator, ",", MemoryAt(Register::DE)});
    case 4: return Describe(Mnemonic::LD, {"  ", AddressOperand, ",", HLPairName(mode)});
    case 5: return Describe(Mnemonic::LD, {" ", HLPairName(mode), ",", AddressOperand});
    case 6: return Describe(Mnemonic::LD, {"  ", AddressOperand, ",", Accumulator});
    default: return Describe(Mnemonic::LD, {"  ", Accumulator, ",", AddressOperand});
  }
}

// The (IX+d) operand's displacement comes right after the opcode, before any immediate byte,
// as the slots of "LD (IX+d),n" stand in the text.
OpcodeDescription DescribeGroup0(const OpcodeFields& f, IndexPrefix mode) {
  switch (f.z) {
    case 0: return DescribeRelativeJump(f.y);
    case 1:
      if (f.q == 1) {
        return Describe(Mnemonic::ADD, {" ", HLPairName(mode), ",", RegisterPairName(f.p, mode)});
      }
      return Describe(Mnemonic::LD, {" ", RegisterPairName(f.p, mode), ",", WordOperand});
    case 2: return DescribeIndirectLoad(f.y, mode);
    case 3:
      return Describe(f.q == 1 ? Mnemonic::DEC : Mnemonic::INC, {" ", RegisterPairName(f.p, mode)});
    case 4: return Describe(Mnemonic::INC, {" ", RegisterName(f.y, mode)});
    case 5: return Describe(Mnemonic::DEC, {" ", RegisterName(f.y, mode)});
    case 6: return Describe(Mnemonic::LD, {" ", RegisterName(f.y, mode), ",", ByteOperand});
    default: return Describe(AccumulatorOpMnemonic(f.y));
  }
}

// Beside an indexed memory operand the other register stays plain: DD 66 d is LD H,(IX+d).
OpcodeDescription DescribeGroup1(const OpcodeFields& f, IndexPrefix mode) {
  if (f.y == 6 && f.z == 6) return Describe(Mnemonic::HALT);
  if (mode != IndexNone && f.z == 6) {
    return Describe(Mnemonic::LD, {" ", PlainRegisterName(f.y), ",", RegisterName(6, mode)});
  }
  if (mode != IndexNone && f.y == 6) {
    return Describe(Mnemonic::LD, {" ", RegisterName(6, mode), ",", PlainRegisterName(f.z)});
  }
  return Describe(Mnemonic::LD, {" ", RegisterName(f.y, mode), ",", RegisterName(f.z, mode)});
}

// The register forms of SUB, AND, XOR, OR and CP stand two blanks behind their mnemonic.
OpcodeDescription DescribeGroup2(const OpcodeFields& f, IndexPrefix mode) {
  if (AluNamesAccumulator(f.y)) {
    return Describe(AluMnemonic(f.y), {" ", Accumulator, ",", RegisterName(f.z, mode)});
  }
  return Describe(AluMnemonic(f.y), {"  ", RegisterName(f.z, mode)});
}

OpcodeDescription DescribeAluImmediate(int y) {
  if (AluNamesAccumulator(y)) return Describe(AluMnemonic(y), {" ", Accumulator, ",", ByteOperand});
  return Describe(AluMnemonic(y), {" ", ByteOperand});
}

// CB (y = 1) opens a page of its own and has no entry here.
OpcodeDescription DescribeGroup3Misc(int y, IndexPrefix mode) {
  switch (y) {
    case 0: return Describe(Mnemonic::JP, {" ", WordOperand});
    case 1: return Describe(Mnemonic::None);
    case 2: return Describe(Mnemonic::OUT, {" ", PortOperand, ",", Accumulator});
    case 3: return Describe(Mnemonic::IN, {" ", Accumulator, ",", PortOperand});
    case 4: return Describe(Mnemonic::EX, {" ", MemoryAt(Register::SP), ",", HLPairName(mode)});
    case 5:
      return Describe(Mnemonic::EX,
                      {" ", NamedRegister(Register::DE), ",", NamedRegister(Register::HL)});
    case 6: return Describe(Mnemonic::DI);
    default: return Describe(Mnemonic::EI);
  }
}

// POP, and for q = 1 RET, EXX, JP (HL) and LD SP,HL.
OpcodeDescription DescribeGroup3Pop(const OpcodeFields& f, IndexPrefix mode) {
  if (f.q == 0) return Describe(Mnemonic::POP, {" ", StackPairName(f.p, mode)});
  switch (f.p) {
    case 0: return Describe(Mnemonic::RET);
    case 1: return Describe(Mnemonic::EXX);
    case 2: return Describe(Mnemonic::JP, {" ", MemoryAt(HLPair(mode))});
    default:
      return Describe(Mnemonic::LD, {" ", NamedRegister(Register::SP), ",", HLPairName(mode)});
  }
}

OpcodeDescription DescribeGroup3(const OpcodeFields& f, IndexPrefix mode) {
  switch (f.z) {
    case 0: return Describe(Mnemonic::RET, {" ", ConditionName(f.y)});
    case 1: return DescribeGroup3Pop(f, mode);
    case 2: return Describe(Mnemonic::JP, {" ", ConditionName(f.y), ",", WordOperand});
    case 3: return DescribeGroup3Misc(f.y, mode);
    case 4: return Describe(Mnemonic::CALL, {" ", ConditionName(f.y), ",", WordOperand});
    case 5:
      if (f.q == 0) return Describe(Mnemonic::PUSH, {" ", StackPairName(f.p, mode)});
      // p = 1 and p = 3 are the DD and FD prefixes; p = 2 is ED, a page of its own.
      return f.p == 0 ? Describe(Mnemonic::CALL, {" ", WordOperand}) : Describe(Mnemonic::None);
    case 6: return DescribeAluImmediate(f.y);
    default: return Describe(Mnemonic::RST, {" ", NumberOperand(HexByte(f.y * 8), f.y * 8)});
  }
}

}  // namespace

OpcodeDescription DescribeMainPage(uint8_t opcode, IndexPrefix mode) {
  const OpcodeFields fields = SplitOpcode(opcode);
  switch (fields.x) {
    case 0: return DescribeGroup0(fields, mode);
    case 1: return DescribeGroup1(fields, mode);
    case 2: return DescribeGroup2(fields, mode);
    default: return DescribeGroup3(fields, mode);
  }
}
