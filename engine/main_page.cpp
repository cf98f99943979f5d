// The unprefixed opcode page, with the forms a DD or FD prefix gives it through the name tables.
// Its texts are made once per opcode and index mode; decoding looks them up.
#include <string>

#include "engine/decoder_state.h"
#include "engine/item_template.h"
#include "engine/line_emission.h"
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
std::string DescribeIndirectLoad(int y) {
  switch (y) {
    case 0: return "LD (BC),A";
    case 1: return "LD A,(BC)";
    case 2: return "LD (DE),A";
    case 3: return "LD A,(DE)";
    case 4: return JoinText({"LD  (", WordSlot, "),", HLPairName()});
    case 5: return JoinText({"LD ", HLPairName(), ",(", WordSlot, ")"});
    case 6: return JoinText({"LD  (", WordSlot, "),A"});
    default: return JoinText({"LD  A,(", WordSlot, ")"});
  }
}

// The (IX+d) operand's displacement comes right after the opcode, before any immediate byte,
// as the slots of "LD (IX+d),n" stand in the text.
std::string DescribeGroup0(const OpcodeFields& f) {
  switch (f.z) {
    case 0: return DescribeRelativeJump(f.y);
    case 1:
      if (f.q == 1) return JoinText({"ADD ", HLPairName(), ",", RegisterPairName(f.p)});
      return JoinText({"LD ", RegisterPairName(f.p), ",", WordSlot});
    case 2: return DescribeIndirectLoad(f.y);
    case 3: return JoinText({f.q == 1 ? "DEC " : "INC ", RegisterPairName(f.p)});
    case 4: return JoinText({"INC ", RegisterName(f.y)});
    case 5: return JoinText({"DEC ", RegisterName(f.y)});
    case 6: return JoinText({"LD ", RegisterName(f.y), ",", ByteSlot});
    default: return std::string(AccumulatorOpName(f.y));
  }
}

// Beside an indexed memory operand the other register stays plain: DD 66 d is LD H,(IX+d).
std::string DescribeGroup1(const OpcodeFields& f) {
  if (f.y == 6 && f.z == 6) return "HALT";
  if (IndexMode != IndexNone && f.z == 6) {
    return JoinText({"LD ", PlainRegisterName(f.y), ",", RegisterName(6)});
  }
  if (IndexMode != IndexNone && f.y == 6) {
    return JoinText({"LD ", RegisterName(6), ",", PlainRegisterName(f.z)});
  }
  return JoinText({"LD ", RegisterName(f.y), ",", RegisterName(f.z)});
}

std::string DescribeGroup2(const OpcodeFields& f) {
  return JoinText({AluName(f.y), AluNamesAccumulator(f.y) ? "A," : " ", RegisterName(f.z)});
}

// CB (y = 1) opens a page of its own, which DecodeMainPage turns to before this table.
std::string DescribeGroup3Misc(int y) {
  switch (y) {
    case 0: return JoinText({"JP ", WordSlot});
    case 1: return "";
    case 2: return JoinText({"OUT (", ByteSlot, "),A"});
    case 3: return JoinText({"IN A,(", ByteSlot, ")"});
    case 4: return JoinText({"EX (SP),", HLPairName()});
    case 5: return "EX DE,HL";
    case 6: return "DI";
    default: return "EI";
  }
}

std::string DescribeGroup3(const OpcodeFields& f) {
  switch (f.z) {
    case 0: return JoinText({"RET ", ConditionName(f.y)});
    case 1:
      if (f.q == 0) return JoinText({"POP ", StackPairName(f.p)});
      switch (f.p) {
        case 0: return "RET";
        case 1: return "EXX";
        case 2: return JoinText({"JP (", HLPairName(), ")"});
        default: return JoinText({"LD SP,", HLPairName()});
      }
    case 2: return JoinText({"JP ", ConditionName(f.y), ",", WordSlot});
    case 3: return DescribeGroup3Misc(f.y);
    case 4: return JoinText({"CALL ", ConditionName(f.y), ",", WordSlot});
    case 5:
      if (f.q == 0) return JoinText({"PUSH ", StackPairName(f.p)});
      // p = 1 and p = 3 are the DD and FD prefixes, which DecodeItem has taken already; p = 2
      // is ED, a page of its own.
      return f.p == 0 ? JoinText({"CALL ", WordSlot}) : "";
    case 6: return JoinText({AluName(f.y), AluNamesAccumulator(f.y) ? "A," : "", ByteSlot});
    default: return JoinText({"RST ", HexByte(f.y * 8)});
  }
}

std::string DescribeMainPage(uint8_t opcode) {
  const OpcodeFields fields = SplitOpcode(opcode);
  switch (fields.x) {
    case 0: return DescribeGroup0(fields);
    case 1: return DescribeGroup1(fields);
    case 2: return DescribeGroup2(fields);
    default: return DescribeGroup3(fields);
  }
}

const OpcodeTable MainPage = MakeOpcodeTable(DescribeMainPage);

}  // namespace

void DecodeMainPage(uint8_t opcode) {
  if (opcode == 0xCB) return DecodeCBPage();
  if (opcode == 0xED) return DecodeEDPage();
  const ItemTemplate& item = MainPage[IndexRow(IndexMode)][opcode];
  if (item.hasDisplacement) FetchDisplacement();
  EmitItem(item);
}
