// Test programs assembled by the real assembler, pasmo: their bytes, their labels, and what
// the source made of every byte (an instruction or data), read from the listing pasmo prints
// of its second pass ("-d"): each line gives an address, the bytes stored there and the
// statement that made them; the lines that carry on a long statement's bytes have no statement.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/files.h"

struct AssembledProgram {
  bool assembled = false;
  std::string messages;  // what pasmo printed
  uint16_t origin = 0;
  std::vector<uint8_t> bytes;
  std::map<std::string, uint16_t> labels;
  // One entry a byte from origin on: whether an instruction of the source holds the byte, and
  // whether it is an instruction's first byte.
  std::vector<bool> code;
  std::vector<bool> instructionStart;

  uint16_t Label(const std::string& name) const { return labels.at(name); }
  uint32_t End() const { return origin + static_cast<uint32_t>(bytes.size()); }
};

namespace assembled_program_detail {

inline std::string RunCapturing(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (std::size_t count = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    pclose(pipe);
  }
  return output;
}

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

inline bool IsHexDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char digit) {
    return (digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F');
  });
}

// "0100:3E01\tLD A, 01", "010C:48656C6C\tDEFB of 6 bytes", "0110:6F00", "0108:\t\tlabel tab".
inline void ReadListing(const std::string& listing, AssembledProgram& program) {
  bool data = true;
  bool first = true;
  for (const std::string& line : Lines(listing)) {
    if (line.size() < 5 || line[4] != ':' || !IsHexDigits(line.substr(0, 4))) continue;
    const std::size_t tab = std::min(line.find('\t'), line.size());
    const std::string bytes = line.substr(5, tab - 5);
    const std::size_t statementStart = std::min(line.find_first_not_of('\t', tab), line.size());
    const std::string statement = line.substr(statementStart);
    if (bytes.empty() || !IsHexDigits(bytes)) continue;  // a label
    const uint32_t address = std::stoul(line.substr(0, 4), nullptr, 16);
    const bool continued = statement.empty();
    if (!continued) data = statement.starts_with("DEF");
    if (first) program.origin = static_cast<uint16_t>(address);
    first = false;
    for (std::size_t pair = 0; pair < bytes.size() / 2; ++pair) {
      const std::size_t offset = address + pair - program.origin;
      if (offset >= program.code.size()) {
        program.code.resize(offset + 1, false);
        program.instructionStart.resize(offset + 1, false);
      }
      program.code[offset] = !data;
      program.instructionStart[offset] = !data && !continued && pair == 0;
    }
  }
}

// "cmd_list\tEQU 000B7H"
inline void ReadLabels(const std::string& symbols, AssembledProgram& program) {
  for (const std::string& line : Lines(symbols)) {
    std::istringstream fields(line);
    std::string name, equ, value;
    if (!(fields >> name >> equ >> value) || equ != "EQU" || !value.ends_with('H')) continue;
    program.labels[name] = static_cast<uint16_t>(std::stoul(value, nullptr, 16));
  }
}

}  // namespace assembled_program_detail

// Assembles the source file into a raw binary in folder.
inline AssembledProgram AssembleFile(const std::filesystem::path& source,
                                     const std::filesystem::path& folder) {
  using namespace assembled_program_detail;
  const std::filesystem::path binary = folder / (source.stem().string() + ".bin");
  const std::filesystem::path symbols = folder / (source.stem().string() + ".sym");
  AssembledProgram program;
  const std::string listing = RunCapturing(std::string(QUORVANE_PASMO) + " -d --bin " +
                                           Quoted(source) + " " + Quoted(binary) + " " +
                                           Quoted(symbols));
  program.messages = listing;
  const std::string bytes = ReadWholeFile(binary);
  program.bytes.assign(bytes.begin(), bytes.end());
  ReadListing(listing, program);
  ReadLabels(ReadWholeFile(symbols), program);
  program.assembled = !program.bytes.empty() && program.code.size() == program.bytes.size();
  return program;
}

// Assembles a source given as text, in a scratch folder of its own.
inline AssembledProgram AssembleText(const std::string& source) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "quorvane-pasmo-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const std::filesystem::path folder = pattern;
  std::ofstream(folder / "program.asm") << source;
  AssembledProgram program = AssembleFile(folder / "program.asm", folder);
  std::filesystem::remove_all(folder);
  return program;
}

// What a listing made after tracing says of each byte from origin up to end: the line that
// starts at an address says whether it is data ("DEFB", "DEFW"), and an instruction's line
// holds the bytes up to the next line. Lines are laid out without bytes: "8000 LD A,$01".
inline std::vector<bool> ListedAsCode(const std::vector<std::string>& allLines, uint32_t origin,
                                      uint32_t end) {
  // A name's line ("L0018:") lists no item.
  std::vector<std::string> lines;
  for (const std::string& line : allLines) {
    if (!line.ends_with(':') || line.find(' ') != std::string::npos) lines.push_back(line);
  }
  std::vector<bool> code(end - origin, false);
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const uint32_t address = std::stoul(lines[index].substr(0, 4), nullptr, 16);
    const uint32_t next =
        index + 1 < lines.size() ? std::stoul(lines[index + 1].substr(0, 4), nullptr, 16) : end;
    const bool data = lines[index].substr(5).starts_with("DEF");
    for (uint32_t covered = address; covered < next; ++covered) code[covered - origin] = !data;
  }
  return code;
}
