// The CB page: rotations and shifts, BIT, RES and SET. After DD or FD it decodes the indexed
// forms DD CB d op, whose displacement stands before the opcode.
#include <string>

#include "engine/decoder_state.h"
#include "engine/item_template.h"
#include "engine/line_emission.h"
#include "engine/name_tables.h"
#include "engine/opcode_pages.h"

namespace {

constexpr std::string_view BitNumber[8] = {"0", "1", "2", "3", "4", "5", "6", "7"};

std::string DescribeCBPage(uint8_t opcode) {
  const bool indexed = IndexMode != IndexNone;
  const OpcodeFields f = SplitOpcode(opcode);

  // The undocumented indexed forms with z other than 6 also copy the result into a register,
  // which the listing names after a blank: "RLC (IX+$05) B". BIT only tests, so it has none.
  const std::string_view operand = RegisterName(indexed ? 6 : f.z);
  const bool copiesToRegister = indexed && f.z != 6 && f.x != 1;
  const std::string_view copy = copiesToRegister ? PlainRegisterName(f.z) : "";
  const std::string_view copySeparator = copiesToRegister ? " " : "";

  switch (f.x) {
    case 0: return JoinText({RotationName(f.y), " ", operand, copySeparator, copy});
    case 1: return JoinText({"BIT ", BitNumber[f.y], ",", operand});
    case 2: return JoinText({"RES ", BitNumber[f.y], ",", operand, copySeparator, copy});
    default: return JoinText({"SET ", BitNumber[f.y], ",", operand, copySeparator, copy});
  }
}

const OpcodeTable CBPage = MakeOpcodeTable(DescribeCBPage);

}  // namespace

void DecodeCBPage() {
  if (IndexMode != IndexNone) FetchDisplacement();
  EmitItem(CBPage[IndexRow(IndexMode)][FetchByte()]);
}
