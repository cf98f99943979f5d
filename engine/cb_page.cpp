// The CB page: rotations and shifts, BIT, RES and SET. After DD or FD it holds the indexed
// forms DD CB d op, whose displacement stands before the opcode.
#include "engine/name_tables.h"
#include "engine/opcode_pages.h"

OpcodeDescription DescribeCBPage(uint8_t opcode, IndexPrefix mode) {
  const bool indexed = mode != IndexNone;
  const OpcodeFields f = SplitOpcode(opcode);
  const TextPart operand = RegisterName(indexed ? 6 : f.z, mode);
  const TextPart bit = DigitOperand(f.y);
  if (f.x == 1) return Describe(Mnemonic::BIT, {" ", bit, ",", operand});

  // The undocumented indexed forms with z other than 6 also copy the result into a register,
  // which the listing names after a blank: "RLC (IX+$05) B". BIT only tests, so it has none.
  const bool copiesToRegister = indexed && f.z != 6;
  const TextPart copy = copiesToRegister ? RegisterCopy(f.z) : TextPart("");
  const TextPart copySeparator = copiesToRegister ? " " : "";
  switch (f.x) {
    case 0: return Describe(RotationMnemonic(f.y), {" ", operand, copySeparator, copy});
    case 2: return Describe(Mnemonic::RES, {" ", bit, ",", operand, copySeparator, copy});
    default: return Describe(Mnemonic::SET, {" ", bit, ",", operand, copySeparator, copy});
  }
}
