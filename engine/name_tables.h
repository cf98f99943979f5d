// The operand and mnemonic names that the opcode pages join into instruction texts. Each table
// turns an opcode bit field into a text; those that take the index mode give the IX or IY forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/opcode_fields.h"

// B C D E H L (HL) A; after a prefix IXH/IXL (IYH/IYL) and the indexed operand "(IX+$05)",
// whose displacement is a slot (item_template.h).
std::string_view RegisterName(int index, IndexPrefix mode);
// B C D E H L (HL) A whatever the prefix: the register beside an indexed operand.
std::string_view PlainRegisterName(int index);
std::string_view HLPairName(IndexPrefix mode);
std::string_view RegisterPairName(int p, IndexPrefix mode);  // BC DE HL SP
std::string_view StackPairName(int p, IndexPrefix mode);     // BC DE HL AF
std::string_view ConditionName(int index);
std::string_view AluName(int index);  // each ends in one blank: "SUB "
std::string_view AccumulatorOpName(int index);
std::string_view RotationName(int index);
// "+$05" for a displacement byte of 0 to $7F, "-3" (signed decimal) for $80 to $FF.
std::string DisplacementText(uint8_t displacement);

inline int SignExtend(uint8_t byte) { return static_cast<int8_t>(byte); }
