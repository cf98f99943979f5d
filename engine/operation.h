// What an instruction does, as data: its mnemonic, its operands by kind, and how it moves the
// program counter. Analysis and other syntaxes read this instead of the listing's text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The listing's mnemonics, in the order of their texts (MnemonicText); None for the opcodes
// that have no instruction of their own: the prefixes.
enum class Mnemonic : uint8_t {
  None, ADC, ADD, AND, BIT, CALL, CCF, CP, CPD, CPDR, CPI, CPIR, CPL, DAA, DEC, DI, DJNZ, EI, EX,
  EXX, HALT, IM, IN, INC, IND, INDR, INI, INIR, JP, JR, LD, LDD, LDDR, LDI, LDIR, NEG, NOP, OR,
  OUT, OUTD, OUTDR, OUTI, OUTIR, POP, PUSH, RES, RET, RETI, RETN, RL, RLA, RLC, RLCA, RLD, RR,
  RRA, RRC, RRCA, RRD, RST, SBC, SCF, SET, SLA, SLL, SRA, SRL, SUB, XOR,
};

enum class OperandKind : uint8_t {
  None,
  Register,        // A B C D E H L I R IXH IXL IYH IYL, or a pair: AF AF' BC DE HL SP IX IY
  Indirect,        // (HL) (BC) (DE) (SP) (IX) (IY): memory at a register pair
  Indexed,         // (IX+d) (IY+d): memory at an index register plus the displacement
  Immediate8,      // a byte of the item
  Immediate16,     // a word of the item
  Address,         // (nn): memory at a word of the item
  RelativeTarget,  // JR and DJNZ: the address their offset byte reaches
  Port,            // (n): the I/O port a byte of the item names
  PortC,           // (C): the I/O port in C
  Condition,       // NZ Z NC C PO PE P M
  Number,          // a constant of the opcode: bit, interrupt mode, restart address, OUT's 0
  RegisterCopy,    // the register an undocumented indexed CB form also writes
};

enum class Register : uint8_t {
  None, A, B, C, D, E, H, L, I, R, IXH, IXL, IYH, IYL,
  AF, AFAlternate, BC, DE, HL, SP, IX, IY,
};

enum class Condition : uint8_t { NZ, Z, NC, C, PO, PE, P, M };

struct OperandInfo {
  OperandKind kind = OperandKind::None;
  uint8_t value = 0;  // a Register, a Condition or the Number, by kind
  bool operator==(const OperandInfo&) const = default;
};

enum class FlowKind : uint8_t {
  Continues,  // on to the next item
  Jump,       // JP, JR, DJNZ
  Call,       // CALL
  Restart,    // RST: a call to a fixed address
  Return,     // RET, RETI, RETN
  Halt,       // HALT: waits for an interrupt, then goes on with the next item
};

struct Operation {
  Mnemonic mnemonic = Mnemonic::None;
  std::array<OperandInfo, 3> operands{};
  FlowKind flow = FlowKind::Continues;
  bool conditional = false;  // a condition or DJNZ's count decides whether the flow is taken
  bool indirect = false;     // the target is in a register: JP (HL), JP (IX), JP (IY)
};

// The operation of mnemonic on operands, in the order the listing writes them; how it moves the
// program counter follows from them.
Operation MakeOperation(Mnemonic mnemonic, const std::array<OperandInfo, 3>& operands);

// As the listing spells it: "LD", "OUTIR"; empty for None.
std::string_view MnemonicText(Mnemonic mnemonic);
std::string_view RegisterText(Register name);
std::string_view ConditionText(Condition condition);
