// A second Z80 disassembler for the fuzz targets to hold the engine against: written apart
// from the engine and in the plainest shape the instruction set allows, one switch on the
// x/y/z/p/q fields of the opcode a page, with the texts spelt out where they are used. It is
// slow and simple on purpose; it shares no code, table or header with the engine.
#pragma once

#include <cstdint>
#include <string>

namespace reference {

// The three line layouts: the address and text; the bytes behind the text as a comment; the
// bytes in a field between the address and the text.
enum class Layout { NoBytes, BytesAsComments, BytesAfterAddress };

// Memory as the disassembler sees it: 65,536 bytes and a mark for each (0 code, 1 byte of
// data, 2 word of data).
struct Memory {
  const uint8_t* bytes;
  const uint8_t* marks;
};

struct Decoded {
  std::string text;  // "LD BC,$1234", "DEFB $41;A"
  uint32_t length;   // the bytes it takes, every prefix included
};

Decoded DecodeAt(const Memory& memory, uint16_t address);

// The listing line of an item that starts at address.
std::string ListingLine(const Memory& memory, uint16_t address, const Decoded& item,
                        Layout layout);

// A run from start while the next address is below stop (0 to 65536), listed a line at a time.
// The run also ends after an item that reaches past $FFFF, so that it never starts over at the
// bottom of memory.
class RunLister {
 public:
  RunLister(const Memory& memory, uint16_t start, uint32_t stop, Layout layout)
      : memory_(memory), stop_(stop), layout_(layout), next_(start) {}
  bool Done() const { return crossedTop_ || next_ >= stop_; }
  // The line of the next item; only while not Done.
  std::string NextLine();
  // The address behind the last item listed.
  uint16_t Next() const { return next_; }

 private:
  Memory memory_;
  uint32_t stop_;
  Layout layout_;
  uint16_t next_;
  bool crossedTop_ = false;
};

}  // namespace reference
