// The ED page. An index prefix does not reach into it: DD ED op reads as ED op. Every opcode
// without a meaning of its own reads "NOP" and takes two bytes.
#include <array>
#include <string>

#include "engine/decoder_state.h"
#include "engine/line_emission.h"
#include "engine/name_tables.h"
#include "engine/opcode_pages.h"

namespace {

constexpr std::array<std::string_view, 16> BlockInstructions = {
    "LDI", "LDD", "LDIR",  "LDDR",   // z = 0
    "CPI", "CPD", "CPIR",  "CPDR",   // z = 1
    "INI", "IND", "INIR",  "INDR",   // z = 2
    "OUTI", "OUTD", "OUTIR", "OUTDR",  // z = 3
};

constexpr std::array<std::string_view, 8> SpecialRegisterOps = {
    "LD I,A", "LD R,A", "LD A,I", "LD A,R", "RRD", "RLD", "NOP", "NOP"};

// IM 0, 0, 1, 2 for y = 0 to 3, and again for y = 4 to 7.
constexpr std::array<std::string_view, 8> InterruptModes = {
    "IM 0", "IM 0", "IM 1", "IM 2", "IM 0", "IM 0", "IM 1", "IM 2"};

// ED 70 and ED 71 are the undocumented IN F,(C) and OUT (C),0; the listing marks them with
// question marks behind a ";".
void DecodePortInput(int y) {
  if (y == 6) return EmitText({"IN,(C);????????????????"});
  EmitText({"IN ", RegisterName(y), ",(C)"});
}

void DecodePortOutput(int y) {
  if (y == 6) return EmitText({"OUT (C),0;?????????????????"});
  EmitText({"OUT (C),", RegisterName(y)});
}

void DecodeDirectPairLoad(const OpcodeFields& f) {
  const std::string address = HexWord(FetchWord());
  if (f.q == 0) return EmitText({"LD (", address, "),", RegisterPairName(f.p)});
  EmitText({"LD ", RegisterPairName(f.p), ",(", address, ")"});
}

void DecodeGroup1(const OpcodeFields& f) {
  switch (f.z) {
    case 0: return DecodePortInput(f.y);
    case 1: return DecodePortOutput(f.y);
    case 2: return EmitText({f.q == 0 ? "SBC HL," : "ADC HL,", RegisterPairName(f.p)});
    case 3: return DecodeDirectPairLoad(f);
    case 4: return EmitText({"NEG"});
    case 5: return EmitText({f.y == 1 ? "RETI" : "RETN"});
    case 6: return EmitText({InterruptModes[f.y]});
    default: return EmitText({SpecialRegisterOps[f.y]});
  }
}

void DecodeGroup2(const OpcodeFields& f) {
  const bool isBlockInstruction = f.y >= 4 && f.z <= 3;
  EmitText({isBlockInstruction ? BlockInstructionName(f.z << 2 | (f.y & 3)) : "NOP"});
}

}  // namespace

std::string_view BlockInstructionName(int index) { return BlockInstructions[index]; }

void DecodeEDPage() {
  IndexMode = IndexNone;
  const OpcodeFields f = SplitOpcode(FetchByte());
  switch (f.x) {
    case 1: return DecodeGroup1(f);
    case 2: return DecodeGroup2(f);
    default: return EmitText({"NOP"});
  }
}
