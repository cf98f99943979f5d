// The three opcode pages of the Z80: the main page (with the DD/FD index forms), the CB page
// and the ED page. Each row holds, for every opcode, the listing text with its operand slots
// and the operation as data. The rows are generated while the program is built, from the
// descriptions below (make_opcode_tables.cpp), so they are constant data: nothing is made at
// start-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/item_template.h"
#include "engine/opcode_fields.h"
#include "engine/operation.h"

struct OpcodeEntry {
  ItemTemplate text;
  Operation operation;
};

using OpcodeRow = std::array<OpcodeEntry, 256>;

// Every row of the three pages, by index mode where a prefix changes them.
struct OpcodePages {
  // By IndexPrefix: IndexNone, -, IndexIX, IndexIY. CB and ED open pages of their own; DD and
  // FD are prefixes: their entries are never decoded.
  std::array<const OpcodeRow*, 4> main;
  // After DD or FD the opcode stands behind the displacement: DD CB d op.
  std::array<const OpcodeRow*, 4> cb;
  const OpcodeRow* ed;  // which no index prefix reaches into
};
const OpcodePages& Pages();

// An opcode as a page describes it: its listing text with slots, and its operation.
struct OpcodeDescription {
  std::string text;
  Operation operation;
};

// Each opcode of a page under an index mode.
OpcodeDescription DescribeMainPage(uint8_t opcode, IndexPrefix mode);
OpcodeDescription DescribeCBPage(uint8_t opcode, IndexPrefix mode);
OpcodeDescription DescribeEDPage(uint8_t opcode, IndexPrefix mode);

using DescribeOpcode = OpcodeDescription (*)(uint8_t opcode, IndexPrefix mode);
OpcodeRow MakeOpcodeRow(DescribeOpcode describe, IndexPrefix mode);
