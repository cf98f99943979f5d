// Arguments that stand behind a call: a routine that takes its own return address off the
// stack, reads through it and comes back behind what it read takes its arguments from there
// (a string to print, a routine number, an offset). Their shape is read off the routine.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/memory_image.h"

// How the arguments behind a call end.
enum class ArgumentEnd : uint8_t {
  Count,   // after count bytes
  Zero,    // after a zero byte
  TopBit,  // after a byte with bit 7 set (the last character of a text)
  Byte,    // after the byte endByte
};

struct InlineArguments {
  ArgumentEnd end = ArgumentEnd::Count;
  uint16_t count = 0;   // Count only
  uint8_t endByte = 0;  // Byte only
  // false: the routine never comes back behind the arguments (it reports an error, say), so
  // the program does not go on there.
  bool returns = true;
  bool operator==(const InlineArguments&) const = default;
};

// The arguments that calls of the routine at address are followed by, read off its code: it
// takes its return address (POP, or EX (SP),HL, with nothing of its own on the stack), reads
// through it, steps it on and gives it back (EX (SP),HL or PUSH, then RET; or JP (HL)), or
// never gives it back. Nothing when it does not take it, takes none, or reads in a way that
// cannot be told.
std::optional<InlineArguments> InferInlineArguments(const MemoryImage& code, uint16_t routine);
