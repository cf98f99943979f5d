// The calibration corpus of the code-flow trace: real programs with the truth of every byte,
// instruction or data, taken from the tool chain that made them and never from our decoder.
// - C programs compiled and linked by SDCC with its runtime library compiled from source
//   (build_sdcc_programs.sh); the truth comes from the linker's .rst listings.
// - Firmware-style programs and the hard cases in Z80 assembler, assembled by pasmo; the truth
//   comes from pasmo's listing.
// Each program comes with what a user would tell the trace: the range is the whole image, its
// first address is always an entry, and some programs name a further entry or routines that
// take inline arguments. The scorer measures a trace against the truth.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "tests/common/assembled_program.h"
#include "tests/corpus/sdcc_listing.h"

// What the source made of a byte.
enum class SourceRole : uint8_t {
  Absent,            // nothing: the fill between the linker's areas, not counted
  InstructionStart,  // the first byte of an instruction
  InInstruction,     // a later byte of one
  Data,
};

constexpr bool IsSourceCode(SourceRole role) {
  return role == SourceRole::InstructionStart || role == SourceRole::InInstruction;
}

enum class CorpusKind : uint8_t {
  CompiledC,  // SDCC, from tests/corpus/c
  Firmware,   // pasmo, from tests/corpus/asm
  HardCase,   // one of the hard cases (either tool): a small program of one known fault
};

// A routine that takes arguments behind its call, named by its label.
struct CorpusArgumentRule {
  std::string routine;
  ArgumentKind kind;
  uint16_t count = 1;
};

struct CorpusEntry {
  std::string name;  // the source's name without its extension
  CorpusKind kind;
  bool compiled;                     // C through SDCC, else assembler through pasmo
  std::vector<std::string> entries;  // labels the user gives as entries, besides the start
  std::vector<CorpusArgumentRule> arguments;
};

// The programs of the corpus, and what the user gives for each besides the range.
inline const std::vector<CorpusEntry>& CorpusEntries() {
  static const std::vector<CorpusEntry> entries = {
      {"shell", CorpusKind::CompiledC, true, {}, {}},
      {"vm", CorpusKind::CompiledC, true, {}, {}},
      {"callbacks", CorpusKind::CompiledC, true, {}, {}},
      {"numbers", CorpusKind::CompiledC, true, {}, {}},
      {"system_rom", CorpusKind::Firmware, false, {}, {}},
      {"cartridge", CorpusKind::Firmware, false, {"init"}, {}},
      {"cpm_bios", CorpusKind::Firmware, false, {}, {}},
      {"inline_arguments",
       CorpusKind::Firmware,
       false,
       {},
       {{"say", ArgumentKind::String},
        {"at", ArgumentKind::Bytes, 2},
        {"add_constant", ArgumentKind::Word}}},
      {"case1_implicit_entries", CorpusKind::HardCase, false, {}, {}},
      {"case2_entry_table", CorpusKind::HardCase, false, {}, {}},
      {"case3_calls_leave_image", CorpusKind::HardCase, false, {}, {}},
      {"case4_cartridge_header", CorpusKind::HardCase, false, {"init"}, {}},
      {"case5_compiled", CorpusKind::HardCase, true, {}, {}},
      {"case6_data_as_code", CorpusKind::HardCase, false, {}, {}},
  };
  return entries;
}

struct CorpusProgram {
  std::string name;
  std::string problem;  // why it could not be read; empty when it was
  uint16_t origin = 0;
  std::vector<uint8_t> bytes;           // from origin on
  std::vector<SourceRole> truth;        // one a byte of bytes
  std::vector<ListedStatement> listed;  // SDCC's statements that made bytes; none for pasmo
  TraceRequest request;

  bool Loaded() const { return problem.empty(); }
  uint32_t End() const { return origin + static_cast<uint32_t>(bytes.size()); }
  // The bytes the truth gives the instruction that starts at offset.
  uint32_t InstructionLength(std::size_t offset) const {
    std::size_t end = offset + 1;
    while (end < truth.size() && truth[end] == SourceRole::InInstruction) ++end;
    return static_cast<uint32_t>(end - offset);
  }
};

namespace corpus_detail {

// Lays the statements over the image: the bytes of each must be the image's bytes there.
inline void ApplyStatements(CorpusProgram& program) {
  for (const ListedStatement& statement : program.listed) {
    for (std::size_t index = 0; index < statement.bytes.size(); ++index) {
      const uint32_t address = statement.address + index;
      if (address < program.origin || address >= program.End() ||
          program.bytes[address - program.origin] != statement.bytes[index]) {
        program.problem = "the listing's bytes of \"" + statement.text + "\" at " +
                          std::to_string(address) + " are not the image's";
        return;
      }
      program.truth[address - program.origin] = !statement.instruction ? SourceRole::Data
                                                : index == 0 ? SourceRole::InstructionStart
                                                             : SourceRole::InInstruction;
    }
  }
}

inline CorpusProgram LoadCompiled(const CorpusEntry& entry, const std::filesystem::path& built) {
  CorpusProgram program;
  program.name = entry.name;
  const std::filesystem::path folder = built / entry.name;
  const std::map<uint16_t, uint8_t> image = ReadIntelHex(folder / (entry.name + ".ihx"));
  if (image.empty()) {
    program.problem = "no image in " + folder.string();
    return program;
  }
  program.origin = image.begin()->first;
  // The fill between areas reads as a ROM's unprogrammed bytes.
  program.bytes.assign(image.rbegin()->first - program.origin + 1, 0xFF);
  for (const auto& [address, value] : image) program.bytes[address - program.origin] = value;
  program.truth.assign(program.bytes.size(), SourceRole::Absent);
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.path().extension() != ".rst") continue;
    std::vector<ListedStatement> statements = ReadRstListing(file.path());
    program.listed.insert(program.listed.end(), statements.begin(), statements.end());
  }
  ApplyStatements(program);
  for (const auto& [address, value] : image) {
    if (program.Loaded() && program.truth[address - program.origin] == SourceRole::Absent) {
      program.problem = "no listing made the byte at " + std::to_string(address);
    }
  }
  program.request = {program.origin, static_cast<int32_t>(program.End()), {}, {}};
  return program;
}

inline CorpusProgram LoadAssembled(const CorpusEntry& entry, const std::filesystem::path& sources,
                                   const std::filesystem::path& scratch) {
  CorpusProgram program;
  program.name = entry.name;
  const AssembledProgram assembled = AssembleFile(sources / "asm" / (entry.name + ".asm"), scratch);
  if (!assembled.assembled) {
    program.problem = assembled.messages;
    return program;
  }
  program.origin = assembled.origin;
  program.bytes = assembled.bytes;
  for (std::size_t offset = 0; offset < assembled.bytes.size(); ++offset) {
    program.truth.push_back(assembled.instructionStart[offset] ? SourceRole::InstructionStart
                            : assembled.code[offset]           ? SourceRole::InInstruction
                                                               : SourceRole::Data);
  }
  program.request = {program.origin, static_cast<int32_t>(program.End()), {}, {}};
  for (const std::string& label : entry.entries) {
    program.request.entries.push_back(assembled.Label(label));
  }
  for (const CorpusArgumentRule& rule : entry.arguments) {
    program.request.arguments.push_back({assembled.Label(rule.routine), rule.kind, rule.count});
  }
  return program;
}

}  // namespace corpus_detail

// Reads a program of the corpus: a C program from the folder the corpus build wrote (built), an
// assembler program assembled now from sources into scratch.
inline CorpusProgram LoadCorpusProgram(const CorpusEntry& entry, const std::filesystem::path& built,
                                       const std::filesystem::path& sources,
                                       const std::filesystem::path& scratch) {
  return entry.compiled ? corpus_detail::LoadCompiled(entry, built)
                        : corpus_detail::LoadAssembled(entry, sources, scratch);
}

// Traces the program as a user would: the image loaded at its origin, no marks set.
inline CodeTrace TraceCorpusProgram(const CorpusProgram& program) {
  MemoryImage image;
  std::copy(program.bytes.begin(), program.bytes.end(), image.bytes.begin() + program.origin);
  return TraceCode(image, AddressSet{}, program.request);
}

// How a trace measures against the truth, over the bytes the source made.
struct TraceScore {
  uint32_t bytes = 0;
  uint32_t rightSide = 0;  // code traced as code, data as data
  uint32_t code = 0;
  uint32_t codeKept = 0;  // code traced as code
  // Traced instructions that share bytes with the source's instructions without being one of
  // them: they start inside one or run over the start of the next.
  uint32_t overlaps = 0;

  double RightShare() const { return bytes == 0 ? 100.0 : 100.0 * rightSide / bytes; }
  double CodeKeptShare() const { return code == 0 ? 100.0 : 100.0 * codeKept / code; }
  TraceScore& operator+=(const TraceScore& other) {
    bytes += other.bytes;
    rightSide += other.rightSide;
    code += other.code;
    codeKept += other.codeKept;
    overlaps += other.overlaps;
    return *this;
  }
};

namespace corpus_detail {

inline uint32_t TracedLength(const CodeTrace& trace, uint32_t address) {
  uint32_t end = address + 1;
  while (end < 65536 && trace.roles[end] == ByteRole::InInstruction) ++end;
  return end - address;
}

inline bool OverlapsSource(const CorpusProgram& program, const CodeTrace& trace,
                           std::size_t offset) {
  const uint32_t length = TracedLength(trace, program.origin + offset);
  const std::size_t end = std::min(offset + length, program.truth.size());
  const bool touchesCode =
      std::any_of(program.truth.begin() + offset, program.truth.begin() + end, IsSourceCode);
  const bool sameInstruction = program.truth[offset] == SourceRole::InstructionStart &&
                               program.InstructionLength(offset) == length;
  return touchesCode && !sameInstruction;
}

}  // namespace corpus_detail

inline TraceScore ScoreTrace(const CorpusProgram& program, const CodeTrace& trace) {
  TraceScore score;
  for (std::size_t offset = 0; offset < program.truth.size(); ++offset) {
    const SourceRole truth = program.truth[offset];
    if (truth == SourceRole::Absent) continue;
    const ByteRole role = trace.roles[program.origin + offset];
    const bool sourceCode = IsSourceCode(truth);
    ++score.bytes;
    score.rightSide += IsCode(role) == sourceCode;
    score.code += sourceCode;
    score.codeKept += sourceCode && IsCode(role);
    score.overlaps +=
        role == ByteRole::Instruction && corpus_detail::OverlapsSource(program, trace, offset);
  }
  return score;
}
