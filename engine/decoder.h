// Decoding one item of the memory image into an Item. Decoding reads the bytes and marks and
// changes nothing else.
#pragma once

#include <cstdint>

#include "engine/item.h"
#include "engine/memory_image.h"

// The decoder's registers while it reads one item.
struct DecoderState {
  uint16_t Pc = 0;  // address of the next byte to fetch; wraps from $FFFF to $0000
  IndexPrefix IndexMode = IndexNone;
  uint8_t Displacement = 0;  // the last index displacement, as fetched
};

class Decoder {
 public:
  explicit Decoder(const MemoryImage& image) : image_(image), pages_(Pages()) {}
  // Decodes the item at address, prefixes and all. A byte or word mark at the item's first
  // byte, or at the byte after a prefix, makes it a data item.
  Item DecodeItem(uint16_t address);
  // The registers as the last item left them.
  const DecoderState& State() const { return state_; }

 private:
  uint8_t FetchByte() { return image_.bytes[state_.Pc++]; }
  void FetchDisplacement() { state_.Displacement = FetchByte(); }

  void DecodeInstruction(uint8_t opcode, Item& item);
  void FetchOperand(Item& item);

  const MemoryImage& image_;
  const OpcodePages& pages_;
  DecoderState state_;
};

inline Item DecodeItem(const MemoryImage& image, uint16_t address) {
  return Decoder(image).DecodeItem(address);
}
