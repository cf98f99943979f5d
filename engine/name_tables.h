// The operands and mnemonics that the opcode pages join into instructions. Each table turns an
// opcode bit field into a mnemonic or an operand, with its text and what it is; those that take
// the index mode give the IX or IY forms.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/item_template.h"
#include "engine/opcode_fields.h"
#include "engine/opcode_pages.h"
#include "engine/operation.h"

// A part of an instruction's text: plain text (a blank, a comma), or an operand, whose text has
// slots where the item's bytes go.
struct TextPart {
  constexpr TextPart(const char* plain) : text(plain) {}
  constexpr TextPart(std::string_view text, OperandInfo operand) : text(text), operand(operand) {}
  std::string_view text;
  OperandInfo operand;  // kind None for plain text
};

// The mnemonic's text and then the parts'; the operation takes the parts' operands in order.
OpcodeDescription Describe(Mnemonic mnemonic, std::initializer_list<TextPart> parts = {});

// The operands that come from the item's bytes.
inline constexpr TextPart ByteOperand{ByteSlot, {OperandKind::Immediate8}};
inline constexpr TextPart WordOperand{WordSlot, {OperandKind::Immediate16}};
inline constexpr TextPart RelativeTargetOperand{RelativeTargetSlot, {OperandKind::RelativeTarget}};
inline constexpr TextPart AddressOperand{"(\x03)", {OperandKind::Address}};
inline constexpr TextPart PortOperand{"(\x02)", {OperandKind::Port}};
static_assert(AddressOperand.text[1] == WordSlot[0] && PortOperand.text[1] == ByteSlot[0]);
inline constexpr TextPart PortCOperand{"(C)", {OperandKind::PortC}};
inline constexpr TextPart Accumulator{
    "A", {OperandKind::Register, static_cast<uint8_t>(Register::A)}};

// A register by its name, and memory at a register pair: "(BC)", "(SP)", "(IX)".
TextPart NamedRegister(Register name);
TextPart MemoryAt(Register pair);
// A constant of the opcode, as the listing writes it: "7", "$38".
TextPart NumberOperand(std::string_view text, uint8_t value);
// A constant from 0 to 7 in one digit: a bit, an interrupt mode, OUT's 0.
TextPart DigitOperand(int value);
// The register an undocumented indexed CB form also writes: B C D E H L A.
TextPart RegisterCopy(int index);

// B C D E H L (HL) A; after a prefix IXH/IXL (IYH/IYL) and the indexed operand "(IX+$05)",
// whose displacement is a slot.
TextPart RegisterName(int index, IndexPrefix mode);
// B C D E H L (HL) A whatever the prefix: the register beside an indexed operand.
TextPart PlainRegisterName(int index);
// HL, or IX after DD, IY after FD.
Register HLPair(IndexPrefix mode);
TextPart HLPairName(IndexPrefix mode);
TextPart RegisterPairName(int p, IndexPrefix mode);  // BC DE HL SP
TextPart StackPairName(int p, IndexPrefix mode);     // BC DE HL AF
TextPart ConditionName(int index);
Mnemonic AluMnemonic(int index);
Mnemonic AccumulatorOpMnemonic(int index);
Mnemonic RotationMnemonic(int index);
// "+$05" for a displacement byte of 0 to $7F, "-3" (signed decimal) for $80 to $FF.
std::string DisplacementText(uint8_t displacement);

inline int SignExtend(uint8_t byte) { return static_cast<int8_t>(byte); }
