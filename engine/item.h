// One item of a listing as a value: an instruction with all its prefix bytes, or a byte or word
// of data, with what it does to the flow of the program.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/opcode_fields.h"
#include "engine/opcode_pages.h"

enum class ItemKind : uint8_t { Instruction, ByteData, WordData };
enum class Page : uint8_t { Main, CB, ED };

struct Item {
  uint16_t address = 0;
  uint32_t length = 0;    // bytes from address on, prefixes included (a chain can be long)
  uint32_t prefixes = 0;  // DD and FD bytes in front of the opcode, or of the data
  ItemKind kind = ItemKind::Instruction;
  Page page = Page::Main;
  uint8_t opcode = 0;
  IndexPrefix indexMode = IndexNone;  // set by the last prefix; ED and data ignore it
  uint8_t displacement = 0;         // of an indexed operand, as fetched
  // The byte or word the instruction carries, the address a relative jump reaches, or the
  // value of a data item.
  uint16_t operand = 0;
  const OpcodeEntry* entry = nullptr;  // instructions only: text template and operation

  const Operation* operation() const { return entry ? &entry->operation : nullptr; }
  FlowKind flow() const { return entry ? entry->operation.flow : FlowKind::Continues; }
  // Whether the next item in memory can run after this one: false only after an unconditional
  // jump or return.
  bool FallsThrough() const;
  // Where a jump, call or restart goes, when the item itself says it (not JP (HL)).
  std::optional<uint16_t> Target() const;
};
