#include "engine/range_driver.h"

#include "engine/decoder_state.h"
#include "engine/line_emission.h"
#include "engine/opcode_pages.h"
#include "platform/platform.h"

namespace {

void EmitByteData(uint8_t byte) {
  const char character[2] = {';', static_cast<char>(byte)};
  const bool printable = byte >= 0x20 && byte <= 0x7F;
  EmitText({"DEFB ", HexByte(byte), printable ? std::string_view(character, 2) : ""});
}

void EmitWordData(uint8_t low) {
  const uint8_t high = FetchByte();
  EmitText({"DEFW ", HexWord(low | high << 8)});
}

}  // namespace

void DisassembleRange(int32_t start, int32_t end) {
  IndexMode = IndexNone;
  Displacement = 0;
  ByteTrail.clear();
  Pc = static_cast<uint16_t>(start);
  PcWrapped = false;
  const uint32_t stop = end == RangeThroughTopOfMemory ? 0x10000 : static_cast<uint16_t>(end);
  while (Pc < stop) {
    LineStart = Pc;
    IndexMode = IndexNone;
    DecodeItem();
    // Past $FFFF the run would start over at the bottom of memory, so it ends here.
    if (PcWrapped || EscapeDown()) break;
  }
}

// A DD or FD prefix only chooses the index register for what follows, so a chain of them is
// read in this loop (the last prefix wins) rather than by decoding once more per prefix: images
// can hold thousands of them in a row. The mark is read again for the byte after each prefix.
void DecodeItem() {
  for (;;) {
    const uint8_t mark = MarkMap[Pc];
    const uint8_t byte = FetchByte();
    if (mark == MarkByte) return EmitByteData(byte);
    if (mark == MarkWord) return EmitWordData(byte);
    if (byte == 0xDD) {
      IndexMode = IndexIX;
    } else if (byte == 0xFD) {
      IndexMode = IndexIY;
    } else {
      return DecodeMainPage(byte);
    }
    // Memory full of prefixes: after all 65536 bytes the chain has met its own start. A prefix
    // that no opcode follows does nothing on the Z80, so the item reads as a NOP.
    if (Pc == LineStart) return EmitText({"NOP"});
  }
}
