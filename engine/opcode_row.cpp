/*
 * Builds one 256-entry opcode row by asking a page's describe function about each opcode under one
 * index mode.
 */
#include "engine/opcode_pages.h"

OpcodeRow MakeOpcodeRow(DescribeOpcode describe, IndexPrefix mode) {
  OpcodeRow row;
  for (int opcode = 0; opcode < 256; ++opcode) {
    const OpcodeDescription description = describe(static_cast<uint8_t>(opcode), mode);
    row[opcode] = {MakeItemTemplate(description.text), description.operation};
  }
  return row;
}
