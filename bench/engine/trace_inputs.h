// Whole 64 KiB images that give the code-flow trace the most to do: every opcode of every page
// repeated from $0000 to $FFFF, short patterns of instructions that end the flow (each copy is
// a stretch of its own that reads as code), the test programs repeated, and chains in which
// each piece of code is found only through the address that the piece before it loads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/hex_text.h"
#include "engine/memory_image.h"

struct NamedBytes {
  std::string name;
  std::vector<uint8_t> bytes;
};

inline void FillWithCopies(MemoryImage& image, const std::vector<uint8_t>& pattern) {
  for (std::size_t address = 0; address < image.bytes.size(); ++address) {
    image.bytes[address] = pattern[address % pattern.size()];
  }
}

// "DD CB 05 xx" for the prefixes and the opcode.
inline std::string PatternName(const std::vector<uint8_t>& pattern) {
  std::string name;
  for (uint8_t byte : pattern) {
    if (!name.empty()) name += ' ';
    name += HexByte(byte).substr(1);
  }
  return name;
}

inline std::vector<std::vector<uint8_t>> OpcodePatterns() {
  std::vector<std::vector<uint8_t>> patterns;
  const std::vector<std::vector<uint8_t>> prefixes = {
      {}, {0xCB}, {0xED}, {0xDD}, {0xFD}, {0xDD, 0xCB, 0x05}, {0xFD, 0xCB, 0x05}};
  for (const std::vector<uint8_t>& prefix : prefixes) {
    for (int opcode = 0; opcode < 256; ++opcode) {
      std::vector<uint8_t> pattern = prefix;
      pattern.push_back(static_cast<uint8_t>(opcode));
      patterns.push_back(pattern);
    }
  }
  // Each opcode in front of a RET, and instructions that end the flow or loop on themselves.
  for (int opcode = 0; opcode < 256; ++opcode) {
    patterns.push_back({static_cast<uint8_t>(opcode), 0xC9});
  }
  for (std::vector<uint8_t> pattern : std::vector<std::vector<uint8_t>>{
           {0xFB, 0xC9},             // EI; RET
           {0xED, 0x4D},             // RETI
           {0xED, 0x45},             // RETN
           {0x18, 0xFE},             // JR $
           {0x10, 0xFE, 0xC9},       // DJNZ $; RET
           {0xDD, 0xE9},             // JP (IX)
           {0x3E, 0x01, 0xC9},       // LD A,1; RET
           {0xE1, 0xC9},             // POP HL; RET: each RET reads its return address
           {0xCD, 0x00, 0x00, 0xC9}, // CALL 0; RET
           {0xCF, 0xC9},             // RST 8; RET
           {0x21, 0x00, 0x00, 0xE9}, // LD HL,0; JP (HL)
       }) {
    patterns.push_back(std::move(pattern));
  }
  return patterns;
}

// Pieces of code behind a byte that no stretch of code starts with: "NOP; LD HL,next; RET",
// where next is the LD of the piece behind, so that only the piece before it leads there.
inline void FillWithLoadChain(MemoryImage& image, std::size_t pieceLength) {
  for (std::size_t piece = 0; piece + pieceLength <= image.bytes.size(); piece += pieceLength) {
    const std::size_t next = (piece + pieceLength + 1) & 0xFFFF;
    const uint8_t code[] = {0x00, 0x21, static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8),
                            0xC9};
    for (std::size_t offset = 0; offset < pieceLength; ++offset) {
      image.bytes[piece + offset] = offset < sizeof code ? code[offset] : 0x76;  // HALT
    }
  }
}

// Pieces "LD HL,next; RET" in $00 fill from $0000 on, each loading the address of the next,
// which lies behind it (forwards) or, after the first, before it (backwards, from the top of
// memory down): each piece is found only once the one before is traced.
inline void FillWithFilledLoadChain(MemoryImage& image, std::size_t pieceLength, bool backwards) {
  image.bytes.fill(0x00);
  const std::size_t pieces = image.bytes.size() / pieceLength;
  const auto pieceAt = [&](std::size_t index) {
    return backwards && index > 0 ? (pieces - index) * pieceLength : index * pieceLength;
  };
  for (std::size_t index = 0; index < pieces; ++index) {
    const std::size_t at = pieceAt(index);
    const std::size_t next = pieceAt(std::min(index + 1, pieces - 1));
    const uint8_t code[] = {0x21, static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8),
                            0xC9};
    std::copy(std::begin(code), std::end(code), image.bytes.begin() + at);
  }
}

// Calls visit with the name and image of each input. programs are binaries to repeat.
template <class Visit>
void ForEachTraceInput(const std::vector<NamedBytes>& programs, Visit visit) {
  MemoryImage image;
  for (const std::vector<uint8_t>& pattern : OpcodePatterns()) {
    FillWithCopies(image, pattern);
    visit(PatternName(pattern) + " repeated", image);
  }
  for (const NamedBytes& program : programs) {
    if (program.bytes.empty()) continue;
    FillWithCopies(image, program.bytes);
    visit(program.name + " repeated", image);
  }
  for (std::size_t pieceLength : {5, 8}) {
    image.bytes.fill(0x76);
    FillWithLoadChain(image, pieceLength);
    visit("chain of loads, " + std::to_string(pieceLength) + " bytes apart", image);
  }
  for (std::size_t pieceLength : {16, 64}) {
    for (bool backwards : {false, true}) {
      FillWithFilledLoadChain(image, pieceLength, backwards);
      visit(std::string("chain of loads in fill, ") + (backwards ? "backwards, " : "") +
                std::to_string(pieceLength) + " bytes apart",
            image);
    }
  }
}
