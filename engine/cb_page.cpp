// The CB page: rotations and shifts, BIT, RES and SET. After DD or FD it holds the indexed
// forms DD CB d op, whose displacement stands before the opcode.
#include <string>

#include "engine/name_tables.h"
#include "engine/opcode_pages.h"

namespace {

constexpr std::string_view BitNumber[8] = {"0", "1", "2", "3", "4", "5", "6", "7"};

}  // namespace

std::string DescribeCBPage(uint8_t opcode, IndexPrefix mode) {
  const bool indexed = mode != IndexNone;
  const OpcodeFields f = SplitOpcode(opcode);
  if (f.x == 1) return JoinText({"BIT ", BitNumber[f.y], ",", RegisterName(indexed ? 6 : f.z, mode)});

  // The undocumented indexed forms with z other than 6 also copy the result into a register,
  // which the listing names after a blank: "RLC (IX+$05) B". BIT only tests, so it has none.
  const std::string_view operand = RegisterName(indexed ? 6 : f.z, mode);
  const bool copiesToRegister = indexed && f.z != 6;
  const std::string_view copy = copiesToRegister ? PlainRegisterName(f.z) : "";
  const std::string_view copySeparator = copiesToRegister ? " " : "";
  switch (f.x) {
    case 0: return JoinText({RotationName(f.y), " ", operand, copySeparator, copy});
    case 2: return JoinText({"RES ", BitNumber[f.y], ",", operand, copySeparator, copy});
    default: return JoinText({"SET ", BitNumber[f.y], ",", operand, copySeparator, copy});
  }
}
