// Container files made in the test: by the real pasmo from a source written here, or byte by
// byte from the formats' published layouts; and the memory a read container fills.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "formats/container.h"

using Bytes = std::vector<uint8_t>;

// What pasmo writes for source with one of its output options ("--bin", "--msx", "--tap",
// "--tapbas", "--hex"); the test fails when it does not assemble.
inline Bytes Pasmo(const std::string& source, const std::string& option) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quorvane-formats-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "no temporary folder";
    return {};
  }
  const std::filesystem::path folder = pattern;
  std::ofstream(folder / "program.asm") << source;
  // In the folder, so that tapes name their blocks "code".
  const std::string command = "cd '" + folder.string() + "' && " + QUORVANE_PASMO + " " + option +
                              " program.asm code >pasmo.log 2>&1";
  const bool assembled = std::system(command.c_str()) == 0;
  std::ifstream output(folder / "code", std::ios::binary);
  Bytes bytes{std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>()};
  std::ifstream log(folder / "pasmo.log");
  const std::string messages{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(assembled) << messages;
  return bytes;
}

// "$8000: 3 bytes CD 03 80" in the messages of a failed test.
inline void PrintTo(const Segment& segment, std::ostream* out) {
  char text[8];
  std::snprintf(text, sizeof text, "$%04X", segment.address);
  *out << text << ": " << segment.bytes.size() << " bytes";
  for (std::size_t at = 0; at < std::min<std::size_t>(segment.bytes.size(), 16); ++at) {
    std::snprintf(text, sizeof text, " %02X", segment.bytes[at]);
    *out << text;
  }
}

inline ContainerImage ReadOrFail(Container format, const Bytes& bytes) {
  ContainerResult result = ReadContainer(format, bytes);
  if (const auto* error = std::get_if<ContainerError>(&result)) {
    ADD_FAILURE() << ContainerName(format) << " refused: " << error->message;
    return {};
  }
  return std::get<ContainerImage>(std::move(result));
}

// The refusal's message, or "accepted".
inline std::string RefusalOf(Container format, const Bytes& bytes) {
  const ContainerResult result = ReadContainer(format, bytes);
  const auto* error = std::get_if<ContainerError>(&result);
  return error ? error->message : "accepted";
}

// The 64 KiB as the image's segments fill them, zeros where none does.
inline std::vector<uint8_t> Memory(const ContainerImage& image) {
  std::vector<uint8_t> memory(0x10000);
  for (const Segment& segment : image.segments) {
    std::copy(segment.bytes.begin(), segment.bytes.end(), memory.begin() + segment.address);
  }
  return memory;
}

inline void PutWord(Bytes& bytes, std::size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// One Intel HEX record as a line.
inline std::string HexRecord(uint8_t type, uint16_t address, const Bytes& data) {
  Bytes bytes = {static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                 static_cast<uint8_t>(address), type};
  bytes.insert(bytes.end(), data.begin(), data.end());
  uint8_t sum = 0;
  for (const uint8_t byte : bytes) sum = static_cast<uint8_t>(sum + byte);
  bytes.push_back(static_cast<uint8_t>(-sum));
  std::string line = ":";
  char pair[3];
  for (const uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02X", byte);
    line += pair;
  }
  return line + "\r\n";
}

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A tape block: its length, then the flag, the data and their checksum.
inline Bytes TapeBlock(uint8_t flag, const Bytes& data) {
  const auto length = static_cast<uint16_t>(data.size() + 2);
  Bytes block = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), flag};
  uint8_t sum = flag;
  for (const uint8_t byte : data) sum ^= byte;
  block.insert(block.end(), data.begin(), data.end());
  block.push_back(sum);
  return block;
}

// The 17 bytes of a header as the ROM saves it before CODE of length bytes at address.
inline Bytes CodeHeaderData(const std::string& name, uint16_t address, uint16_t length) {
  Bytes data(17, ' ');
  data[0] = 3;
  std::copy(name.begin(), name.end(), data.begin() + 1);
  PutWord(data, 11, length);
  PutWord(data, 13, address);
  PutWord(data, 15, 0x8000);
  return data;
}

// A CODE file on tape: its header block and its data block.
inline Bytes TapeCode(uint16_t address, const Bytes& code) {
  const auto length = static_cast<uint16_t>(code.size());
  return Joined({TapeBlock(0x00, CodeHeaderData("code", address, length)), TapeBlock(0xFF, code)});
}
