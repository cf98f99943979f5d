#include "engine/source_dialect.h"

#include "engine/opcode_fields.h"

namespace {

// Each row names a set of encodings and the dialects that must write them as DEFB. Every row
// was found by assembling the instruction's text with the dialect's assembler (pasmo 0.5.3,
// z80asm 1.8) and comparing the bytes; the export's tests sweep every opcode the same way.
using FormTest = bool (*)(OpcodePlace place, const OpcodeFields& f, uint8_t opcode);

enum DialectSet : uint8_t {
  PasmoOnly = 1 << static_cast<int>(Dialect::Pasmo),
  Z80asmOnly = 1 << static_cast<int>(Dialect::Z80asm),
  BothDialects = PasmoOnly | Z80asmOnly,
};

struct DefbForm {
  FormTest matches;
  DialectSet dialects;
};

// ED 4C, 54, 5C, 64, 6C, 74 and 7C run as NEG; an assembler writes NEG as ED 44.
bool NegDuplicate(OpcodePlace place, const OpcodeFields& f, uint8_t opcode) {
  return place == OpcodePlace::ED && f.x == 1 && f.z == 4 && opcode != 0x44;
}

// ED 55, 5D, 65, 6D, 75 and 7D run as RETN, which assemblers write as ED 45 (ED 4D is RETI).
bool RetnDuplicate(OpcodePlace place, const OpcodeFields& f, uint8_t opcode) {
  return place == OpcodePlace::ED && f.x == 1 && f.z == 5 && opcode != 0x45 && opcode != 0x4D;
}

// ED 4E, 66 and 6E run as IM 0, ED 76 as IM 1 and ED 7E as IM 2; assemblers write ED 46, 56, 5E.
bool InterruptModeDuplicate(OpcodePlace place, const OpcodeFields& f, uint8_t opcode) {
  return place == OpcodePlace::ED && f.x == 1 && f.z == 6 && opcode != 0x46 && opcode != 0x56 &&
         opcode != 0x5E;
}

// ED 63 and ED 6B load HL through a direct address; assemblers write the shorter 22 and 2A.
bool LongHLLoad(OpcodePlace place, const OpcodeFields&, uint8_t opcode) {
  return place == OpcodePlace::ED && (opcode == 0x63 || opcode == 0x6B);
}

// The ED opcodes that only take two bytes and do nothing: no assembler has a name for them.
bool EDWithoutInstruction(OpcodePlace place, const OpcodeFields& f, uint8_t opcode) {
  const bool blockInstruction = f.x == 2 && f.y >= 4 && f.z <= 3;
  return place == OpcodePlace::ED &&
         (f.x == 0 || f.x == 3 || opcode == 0x77 || opcode == 0x7F || (f.x == 2 && !blockInstruction));
}

// DD CB d op with BIT and z other than 6 test the same bit as z = 6, which is what assemblers
// write.
bool IndexedBitDuplicate(OpcodePlace place, const OpcodeFields& f, uint8_t) {
  return place == OpcodePlace::IndexedCB && f.x == 1 && f.z != 6;
}

// DD CB d op with z other than 6 also copy the result into a register. pasmo has no syntax for
// them; z80asm reads "RLC (IX+5),B" but writes the form without the copy, and takes
// "LD B,RLC (IX+5)" without a word and without writing any byte.
bool IndexedResultCopy(OpcodePlace place, const OpcodeFields& f, uint8_t) {
  return place == OpcodePlace::IndexedCB && f.x != 1 && f.z != 6;
}

// ED 70, IN F,(C), and ED 71, OUT (C),0: pasmo knows neither.
bool PortFlagsOrZero(OpcodePlace place, const OpcodeFields&, uint8_t opcode) {
  return place == OpcodePlace::ED && (opcode == 0x70 || opcode == 0x71);
}

// z80asm swaps IXH and IXL (IYH and IYL) in the arithmetic forms: "ADD A,IXL" gives DD 84.
bool IndexHalfArithmetic(OpcodePlace place, const OpcodeFields& f, uint8_t) {
  return place == OpcodePlace::IndexedMain && f.x == 2 && (f.z == 4 || f.z == 5);
}

// z80asm has no INC or DEC of IXH, IXL, IYH or IYL.
bool IndexHalfCount(OpcodePlace place, const OpcodeFields& f, uint8_t) {
  return place == OpcodePlace::IndexedMain && f.x == 0 && (f.y == 4 || f.y == 5) &&
         (f.z == 4 || f.z == 5);
}

// z80asm refuses LD A,IXH and LD A,IXL (and the IY forms), though it takes LD B,IXH.
bool IndexHalfIntoA(OpcodePlace place, const OpcodeFields&, uint8_t opcode) {
  return place == OpcodePlace::IndexedMain && (opcode == 0x7C || opcode == 0x7D);
}

constexpr DefbForm DefbForms[] = {
    {NegDuplicate, BothDialects},
    {RetnDuplicate, BothDialects},
    {InterruptModeDuplicate, BothDialects},
    {LongHLLoad, BothDialects},
    {EDWithoutInstruction, BothDialects},
    {IndexedBitDuplicate, BothDialects},
    {IndexedResultCopy, BothDialects},
    {PortFlagsOrZero, PasmoOnly},
    {IndexHalfArithmetic, Z80asmOnly},
    {IndexHalfCount, Z80asmOnly},
    {IndexHalfIntoA, Z80asmOnly},
};

struct Spelling {
  Mnemonic listing;
  std::string_view dialect;
  DialectSet dialects;
};

// "OUTIR" and "OUTDR" are the listing's own; z80asm takes the undocumented shift only as "SLI".
constexpr Spelling Spellings[] = {
    {Mnemonic::OUTIR, "OTIR", BothDialects},
    {Mnemonic::OUTDR, "OTDR", BothDialects},
    {Mnemonic::SLL, "SLI", Z80asmOnly},
};

bool InDialects(DialectSet dialects, Dialect dialect) {
  return (dialects & (1 << static_cast<int>(dialect))) != 0;
}

}  // namespace

std::optional<Dialect> FindDialect(std::string_view name) {
  for (const DialectName& entry : DialectNames) {
    if (entry.name == name) return entry.dialect;
  }
  return std::nullopt;
}

bool WrittenAsDefb(Dialect dialect, OpcodePlace place, uint8_t opcode) {
  const OpcodeFields fields = SplitOpcode(opcode);
  for (const DefbForm& form : DefbForms) {
    if (InDialects(form.dialects, dialect) && form.matches(place, fields, opcode)) return true;
  }
  return false;
}

bool RestartNeedsEarlierLabel(Dialect dialect) { return dialect == Dialect::Pasmo; }

bool ReadsOperandWordsInNames(Dialect dialect) { return dialect == Dialect::Z80asm; }

std::string_view MnemonicIn(Dialect dialect, Mnemonic mnemonic) {
  for (const Spelling& spelling : Spellings) {
    if (spelling.listing == mnemonic && InDialects(spelling.dialects, dialect)) {
      return spelling.dialect;
    }
  }
  return MnemonicText(mnemonic);
}
