// The assemblers a source can be exported for: how each spells the Z80's instructions, and
// which encodings it cannot give back byte for byte, so that the export writes those as DEFB.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/operation.h"

enum class Dialect : uint8_t { Pasmo, Z80asm };

struct DialectName {
  std::string_view name;
  Dialect dialect;
};

constexpr std::array<DialectName, 2> DialectNames = {{
    {"pasmo", Dialect::Pasmo},
    {"z80asm", Dialect::Z80asm},
}};

std::optional<Dialect> FindDialect(std::string_view name);

// Where an opcode stands: which page, and whether a DD or FD prefix picks IX or IY for it.
enum class OpcodePlace : uint8_t { Main, IndexedMain, CB, IndexedCB, ED };

// Whether the dialect's assembler gives other bytes for this opcode's instruction text, or
// refuses it: the Z80 runs more encodings than assemblers write.
bool WrittenAsDefb(Dialect dialect, OpcodePlace place, uint8_t opcode);

// Whether the dialect needs the operand of RST on its first pass, so that a label defined
// further down cannot name it: pasmo stops with "undefined symbol".
bool RestartNeedsEarlierLabel(Dialect dialect);

// Whether the dialect reads a name that BeginsWithOperandWord as that word where the name opens
// an operand (z80asm does); the export writes "+M_loop" there, which both assemblers take.
bool ReadsOperandWordsInNames(Dialect dialect);

// The mnemonic as the dialect spells it: "OTIR" for the listing's "OUTIR".
std::string_view MnemonicIn(Dialect dialect, Mnemonic mnemonic);
