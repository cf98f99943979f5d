// The three opcode pages of the Z80: the main page (with the DD/FD index forms), the CB page
// and the ED page. Each row holds, for every opcode, the listing text with its operand slots
// and the operation as data; the rows are made on first use.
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

// Every row of the three pages, by index mode where a prefix changes them; made on first use.
struct OpcodePages {
  std::array<const OpcodeRow*, 4> main;  // by IndexPrefix: IndexNone, -, IndexIX, IndexIY
  std::array<const OpcodeRow*, 4> cb;
  const OpcodeRow* ed;
};
const OpcodePages& Pages();

// The main page after no prefix, DD or FD. CB and ED open pages of their own; DD and FD are
// prefixes: their entries are never decoded.
const OpcodeRow& MainPageRow(IndexPrefix mode);
// The CB page; after DD or FD its opcode stands behind the displacement: DD CB d op.
const OpcodeRow& CBPageRow(IndexPrefix mode);
// The ED page, which no index prefix reaches into.
const OpcodeRow& EDPageRow();

using DescribeOpcode = std::string (*)(uint8_t opcode, IndexPrefix mode);
OpcodeRow MakeOpcodeRow(DescribeOpcode describe, IndexPrefix mode);
