// The ED page. An index prefix does not reach into it: DD ED op reads as ED op. Every opcode
// without a meaning of its own reads "NOP" and takes two bytes.
#include <array>
#include <string>

#include "engine/name_tables.h"
#include "engine/opcode_pages.h"

namespace {

constexpr std::array<std::string_view, 16> BlockInstructions = {
    "LDI",  "LDD",  "LDIR",  "LDDR",   // z = 0
    "CPI",  "CPD",  "CPIR",  "CPDR",   // z = 1
    "INI",  "IND",  "INIR",  "INDR",   // z = 2
    "OUTI", "OUTD", "OUTIR", "OUTDR",  // z = 3
};

constexpr std::array<std::string_view, 8> SpecialRegisterOps = {
    "LD I,A", "LD R,A", "LD A,I", "LD A,R", "RRD", "RLD", "NOP", "NOP"};

// IM 0, 0, 1, 2 for y = 0 to 3, and again for y = 4 to 7.
constexpr std::array<std::string_view, 8> InterruptModes = {
    "IM 0", "IM 0", "IM 1", "IM 2", "IM 0", "IM 0", "IM 1", "IM 2"};

// ED 70 and ED 71 are the undocumented IN F,(C) and OUT (C),0; the listing marks them with
// question marks behind a ";".
std::string DescribePortInput(int y) {
  if (y == 6) return "IN,(C);????????????????";
  return JoinText({"IN ", PlainRegisterName(y), ",(C)"});
}

std::string DescribePortOutput(int y) {
  if (y == 6) return "OUT (C),0;?????????????????";
  return JoinText({"OUT (C),", PlainRegisterName(y)});
}

std::string DescribeDirectPairLoad(const OpcodeFields& f) {
  if (f.q == 0) return JoinText({"LD (", WordSlot, "),", RegisterPairName(f.p, IndexNone)});
  return JoinText({"LD ", RegisterPairName(f.p, IndexNone), ",(", WordSlot, ")"});
}

std::string DescribeGroup1(const OpcodeFields& f) {
  switch (f.z) {
    case 0: return DescribePortInput(f.y);
    case 1: return DescribePortOutput(f.y);
    case 2:
      return JoinText({f.q == 0 ? "SBC HL," : "ADC HL,", RegisterPairName(f.p, IndexNone)});
    case 3: return DescribeDirectPairLoad(f);
    case 4: return "NEG";
    case 5: return f.y == 1 ? "RETI" : "RETN";
    case 6: return std::string(InterruptModes[f.y]);
    default: return std::string(SpecialRegisterOps[f.y]);
  }
}

std::string DescribeGroup2(const OpcodeFields& f) {
  const bool isBlockInstruction = f.y >= 4 && f.z <= 3;
  return isBlockInstruction ? std::string(BlockInstructions[f.z << 2 | (f.y & 3)]) : "NOP";
}

}  // namespace

std::string DescribeEDPage(uint8_t opcode, IndexPrefix) {
  const OpcodeFields f = SplitOpcode(opcode);
  switch (f.x) {
    case 1: return DescribeGroup1(f);
    case 2: return DescribeGroup2(f);
    default: return "NOP";
  }
}
