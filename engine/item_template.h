// An instruction's text made once per opcode, with slots for the operands that come from the
// item's bytes, so that decoding an item is a table look-up and a few fixed-size copies.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

enum class Operand : uint8_t {
  None,
  Displacement,    // the index displacement, fetched before the text is laid out: "+$05", "-3"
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

struct ItemTemplate {
  uint8_t length = 0;
  bool hasDisplacement = false;
  std::array<Operand, 2> operands{Operand::None, Operand::None};
  std::array<uint8_t, 2> slotAt{};  // where in text each operand goes, in fetch order
  uint8_t operandBytes = 0;         // fetched for the slots, the displacement not counted
  // The text without its slots, zero-filled behind it: each part of it is copied as a block of
  // MaxTemplateText characters, wherever that part starts.
  std::array<char, MaxSlotColumn + MaxTemplateText> text{};
};

// Joins the parts of a text, with nothing between them.
std::string JoinText(std::initializer_list<std::string_view> parts);
// A text with at most two slots, MaxTemplateText characters at most without them.
ItemTemplate MakeItemTemplate(std::string_view textWithSlots);

// One template per opcode of a page; a page that index prefixes change has a row for each
// index mode: row 0 plain, 1 after DD, 2 after FD.
using OpcodeRow = std::array<ItemTemplate, 256>;
using OpcodeTable = std::array<OpcodeRow, 3>;
using DescribeOpcode = std::string (*)(uint8_t opcode);
// describe names registers after IndexMode, which is set to indexMode while the row is made.
OpcodeRow MakeOpcodeRow(DescribeOpcode describe, uint8_t indexMode);
OpcodeTable MakeOpcodeTable(DescribeOpcode describe);
inline constexpr std::array<uint8_t, 4> IndexRows = {0, 0, 1, 2};  // IndexNone, -, IX, IY
constexpr int IndexRow(uint8_t indexMode) { return IndexRows[indexMode]; }
