// The ED page. An index prefix does not reach into it: DD ED op reads as ED op. Every opcode
// without a meaning of its own reads "NOP" and takes two bytes.
#include <array>

#include "engine/name_tables.h"
#include "engine/opcode_pages.h"

namespace {

constexpr std::array<Mnemonic, 16> BlockInstructions = {
    Mnemonic::LDI,  Mnemonic::LDD,  Mnemonic::LDIR,  Mnemonic::LDDR,   // z = 0
    Mnemonic::CPI,  Mnemonic::CPD,  Mnemonic::CPIR,  Mnemonic::CPDR,   // z = 1
    Mnemonic::INI,  Mnemonic::IND,  Mnemonic::INIR,  Mnemonic::INDR,   // z = 2
    Mnemonic::OUTI, Mnemonic::OUTD, Mnemonic::OUTIR, Mnemonic::OUTDR,  // z = 3
};

// IM 0, 0, 1, 2 for y = 0 to 3, and again for y = 4 to 7.
constexpr std::array<int, 8> InterruptModes = {0, 0, 1, 2, 0, 0, 1, 2};

// ED 70 and ED 71 are the undocumented IN F,(C) and OUT (C),0; the listing marks them with
// question marks behind a ";".
OpcodeDescription DescribePortInput(int y) {
  if (y == 6) return Describe(Mnemonic::IN, {",", PortCOperand, ";????????????????"});
  return Describe(Mnemonic::IN, {" ", PlainRegisterName(y), ",", PortCOperand});
}

OpcodeDescription DescribePortOutput(int y) {
  if (y == 6) {
    return Describe(Mnemonic::OUT, {" ", PortCOperand, ",", DigitOperand(0), ";?????????????????"});
  }
  return Describe(Mnemonic::OUT, {" ", PortCOperand, ",", PlainRegisterName(y)});
}

OpcodeDescription DescribeDirectPairLoad(const OpcodeFields& f) {
  const TextPart pair = RegisterPairName(f.p, IndexNone);
  if (f.q == 0) return Describe(Mnemonic::LD, {" ", AddressOperand, ",", pair});
  return Describe(Mnemonic::LD, {" ", pair, ",", AddressOperand});
}

// LD I,A, LD R,A, LD A,I, LD A,R, RRD and RLD, then two without a meaning.
OpcodeDescription DescribeSpecialRegisterOp(int y) {
  switch (y) {
    case 0: return Describe(Mnemonic::LD, {" ", NamedRegister(Register::I), ",", Accumulator});
    case 1: return Describe(Mnemonic::LD, {" ", NamedRegister(Register::R), ",", Accumulator});
    case 2: return Describe(Mnemonic::LD, {" ", Accumulator, ",", NamedRegister(Register::I)});
    case 3: return Describe(Mnemonic::LD, {" ", Accumulator, ",", NamedRegister(Register::R)});
    case 4: return Describe(Mnemonic::RRD);
    case 5: return Describe(Mnemonic::RLD);
    default: return Describe(Mnemonic::NOP);
  }
}

OpcodeDescription DescribeGroup1(const OpcodeFields& f) {
  switch (f.z) {
    case 0: return DescribePortInput(f.y);
    case 1: return DescribePortOutput(f.y);
    case 2:
      return Describe(f.q == 0 ? Mnemonic::SBC : Mnemonic::ADC,
                      {" ", NamedRegister(Register::HL), ",", RegisterPairName(f.p, IndexNone)});
    case 3: return DescribeDirectPairLoad(f);
    case 4: return Describe(Mnemonic::NEG);
    case 5: return Describe(f.y == 1 ? Mnemonic::RETI : Mnemonic::RETN);
    case 6: return Describe(Mnemonic::IM, {" ", DigitOperand(InterruptModes[f.y])});
    default: return DescribeSpecialRegisterOp(f.y);
  }
}

OpcodeDescription DescribeGroup2(const OpcodeFields& f) {
  const bool isBlockInstruction = f.y >= 4 && f.z <= 3;
  return Describe(isBlockInstruction ? BlockInstructions[f.z << 2 | (f.y & 3)] : Mnemonic::NOP);
}

}  // namespace

OpcodeDescription DescribeEDPage(uint8_t opcode, IndexPrefix) {
  const OpcodeFields f = SplitOpcode(opcode);
  switch (f.x) {
    case 1: return DescribeGroup1(f);
    case 2: return DescribeGroup2(f);
    default: return Describe(Mnemonic::NOP);
  }
}
