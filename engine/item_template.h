// An instruction's listing text made once per opcode, with slots for the operands that come
// from the item's bytes, so that writing an item's text is a table look-up and a few fixed-size
// copies.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum class SlotOperand : uint8_t {
  None,
  Displacement,    // the index displacement: "+$05", "-3"
  Byte,            // the next byte: "$3E"
  Word,            // the next two bytes, low byte first: "$1234"
  RelativeTarget,  // the next byte as a jump offset from the address behind it: "$8012"
};

// The marks for these slots in the texts that the opcode pages write.
inline constexpr std::string_view DisplacementSlot = "\x01";
inline constexpr std::string_view ByteSlot = "\x02";
inline constexpr std::string_view WordSlot = "\x03";
inline constexpr std::string_view RelativeTargetSlot = "\x04";

constexpr std::size_t MaxTemplateText = 32;
constexpr std::size_t MaxSlotColumn = 16;

// An instruction has at most two operands that come from its bytes: the index displacement,
// and behind it a byte or word.
struct ItemTemplate {
  uint8_t textLength = 0;  // characters of text, the slots not counted
  bool hasDisplacement = false;
  uint8_t displacementAt = 0;  // where in text the displacement goes
  // The operand that the bytes behind the opcode (and displacement) give, and where in text
  // it goes: at the end of the text, adding nothing, when there is none.
  SlotOperand fetchedOperand = SlotOperand::None;
  uint8_t fetchedAt = 0;
  uint8_t operandBytes = 0;  // fetched for fetchedOperand
  // The text without its slots, zero-filled behind it: each part of it is copied as a block of
  // MaxTemplateText characters, wherever that part starts.
  std::array<char, MaxSlotColumn + MaxTemplateText> text{};
};

// A text with at most a displacement slot and a slot behind it, MaxTemplateText characters at
// most without them; the opcode pages' texts all fit, which the page sweeps of the tests show.
ItemTemplate MakeItemTemplate(std::string_view textWithSlots);
