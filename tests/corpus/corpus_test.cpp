// The calibration corpus: its programs build, their truth agrees with our decoder instruction
// by instruction, the trace keeps the figures it reaches on them, and each hard case comes out
// as its source says.
#include "tests/corpus/corpus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/decoder.h"
#include "engine/trace_reasons.h"
#include "tests/common/test_support.h"

namespace {

const std::vector<CorpusProgram>& Corpus() {
  static const std::vector<CorpusProgram> programs = [] {
    const std::filesystem::path scratch = MakeTemporaryFolder("quorvane-corpus");
    std::vector<CorpusProgram> loaded;
    for (const CorpusEntry& entry : CorpusEntries()) {
      loaded.push_back(
          LoadCorpusProgram(entry, QUORVANE_CORPUS_BUILT, QUORVANE_CORPUS_SOURCES, scratch));
    }
    std::filesystem::remove_all(scratch);
    return loaded;
  }();
  return programs;
}

TEST(Corpus, EveryProgramBuildsWithCodeAndDataInItsTruth) {
  for (const CorpusProgram& program : Corpus()) {
    SCOPED_TRACE(program.name);
    ASSERT_TRUE(program.Loaded()) << program.problem;
    EXPECT_NE(std::find(program.truth.begin(), program.truth.end(), SourceRole::InstructionStart),
              program.truth.end());
    EXPECT_NE(std::find(program.truth.begin(), program.truth.end(), SourceRole::Data),
              program.truth.end());
  }
}

// A line of SDCC's listing is an instruction when it carries a cycle count; the assembler's
// directives (.db, .dw, .ascii ...) are the only other statements that make bytes.
TEST(Corpus, CompiledListingsCountCyclesForInstructionsOnly) {
  for (const CorpusProgram& program : Corpus()) {
    SCOPED_TRACE(program.name);
    for (const ListedStatement& statement : program.listed) {
      EXPECT_EQ(statement.instruction, !statement.text.starts_with('.')) << statement.text;
      if (statement.instruction) {
        EXPECT_LE(statement.bytes.size(), 4u) << statement.text;
      }
    }
  }
}

TEST(Corpus, CompiledProgramsLinkTheRuntimeFromSource) {
  for (const CorpusEntry& entry : CorpusEntries()) {
    if (!entry.compiled) continue;
    SCOPED_TRACE(entry.name);
    const std::filesystem::path folder = std::filesystem::path(QUORVANE_CORPUS_BUILT) / entry.name;
    EXPECT_TRUE(std::filesystem::exists(folder / "crt0.rst"));
    std::ifstream map(folder / (entry.name + ".map"));
    const std::string text((std::istreambuf_iterator<char>(map)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Files Linked"), std::string::npos);
    EXPECT_EQ(text.find("z80.lib"), std::string::npos) << "a module of the prebuilt library";
  }
}

// Both sides checked at once: the listing's instruction starts and lengths, and the decoder.
TEST(Corpus, EveryInstructionOfTheTruthDecodesToItsListedLength) {
  for (const CorpusProgram& program : Corpus()) {
    SCOPED_TRACE(program.name);
    MemoryImage image;
    std::copy(program.bytes.begin(), program.bytes.end(), image.bytes.begin() + program.origin);
    for (std::size_t offset = 0; offset < program.truth.size(); ++offset) {
      if (program.truth[offset] != SourceRole::InstructionStart) continue;
      const Item item = DecodeItem(image, static_cast<uint16_t>(program.origin + offset));
      EXPECT_EQ(item.kind, ItemKind::Instruction) << "at " << program.origin + offset;
      EXPECT_EQ(item.length, program.InstructionLength(offset)) << "at " << program.origin + offset;
    }
  }
}

TEST(Corpus, ScoreCountsSidesAndOverlaps) {
  const CorpusProgram& program = Corpus().front();
  ASSERT_TRUE(program.Loaded());
  CodeTrace exact;
  for (std::size_t offset = 0; offset < program.truth.size(); ++offset) {
    const SourceRole truth = program.truth[offset];
    exact.roles[program.origin + offset] =
        truth == SourceRole::InstructionStart ? ByteRole::Instruction
        : truth == SourceRole::InInstruction  ? ByteRole::InInstruction
                                              : ByteRole::Byte;
  }
  const TraceScore perfect = ScoreTrace(program, exact);
  EXPECT_EQ(perfect.rightSide, perfect.bytes);
  EXPECT_EQ(perfect.codeKept, perfect.code);
  EXPECT_EQ(perfect.overlaps, 0u);

  // The first instruction of a length of three or more, traced one byte in: the start is lost
  // and the rest overlaps the source's instruction.
  std::size_t offset = 0;
  while (program.truth[offset] != SourceRole::InstructionStart ||
         program.InstructionLength(offset) < 3) {
    ++offset;
  }
  CodeTrace shifted = exact;
  shifted.roles[program.origin + offset] = ByteRole::Byte;
  shifted.roles[program.origin + offset + 1] = ByteRole::Instruction;
  const TraceScore score = ScoreTrace(program, shifted);
  EXPECT_EQ(score.bytes - score.rightSide, 1u);
  EXPECT_EQ(score.code - score.codeKept, 1u);
  EXPECT_EQ(score.overlaps, 1u);
}

// What the trace reaches on each program: every byte on its side and no overlap. A change of
// the rules that does worse on any program fails here; the least it may reach is 99.5 % of
// bytes on the right side and 99.9 % of code kept.
struct Floor {
  std::string program;
  double rightShare;
  double codeKeptShare;
  uint32_t mostOverlaps;
};

const std::vector<Floor> Floors = {
    {"shell", 100.0, 100.0, 0},      {"vm", 100.0, 100.0, 0},
    {"callbacks", 100.0, 100.0, 0},  {"numbers", 100.0, 100.0, 0},
    {"system_rom", 100.0, 100.0, 0}, {"cartridge", 100.0, 100.0, 0},
    {"cpm_bios", 100.0, 100.0, 0},   {"inline_arguments", 100.0, 100.0, 0},
};

TEST(Corpus, TraceKeepsItsFiguresOnEveryProgram) {
  for (const Floor& floor : Floors) {
    SCOPED_TRACE(floor.program);
    const auto program =
        std::find_if(Corpus().begin(), Corpus().end(),
                     [&](const CorpusProgram& each) { return each.name == floor.program; });
    ASSERT_NE(program, Corpus().end());
    ASSERT_TRUE(program->Loaded()) << program->problem;
    const TraceScore score = ScoreTrace(*program, TraceCorpusProgram(*program));
    EXPECT_GE(score.RightShare(), floor.rightShare);
    EXPECT_GE(score.CodeKeptShare(), floor.codeKeptShare);
    EXPECT_LE(score.overlaps, floor.mostOverlaps);
  }
}

// Each hard case is one fault of telling code from data in a small program: the trace must
// come out exactly as its source says, byte for byte.
TEST(Corpus, EveryHardCaseComesOutAsItsSourceSays) {
  for (const CorpusEntry& entry : CorpusEntries()) {
    if (entry.kind != CorpusKind::HardCase) continue;
    SCOPED_TRACE(entry.name);
    const auto program =
        std::find_if(Corpus().begin(), Corpus().end(),
                     [&](const CorpusProgram& each) { return each.name == entry.name; });
    ASSERT_TRUE(program->Loaded()) << program->problem;
    const CodeTrace trace = TraceCorpusProgram(*program);
    for (std::size_t offset = 0; offset < program->truth.size(); ++offset) {
      const SourceRole truth = program->truth[offset];
      if (truth == SourceRole::Absent) continue;
      const ByteRole role = trace.roles[program->origin + offset];
      EXPECT_EQ(IsCode(role), IsSourceCode(truth)) << "at " << program->origin + offset;
      if (truth == SourceRole::InstructionStart) {
        EXPECT_EQ(role, ByteRole::Instruction) << "at " << program->origin + offset;
      }
    }
  }
}

// The report's regions cover each program exactly, in address order, one after the other, each
// with another reason than the one before; a code region holds code and a data or text region
// none; and the lookup by address finds the region of every byte, and none outside.
TEST(Corpus, TheReportsRegionsTileEachProgramAndKeepToItsRoles) {
  for (const CorpusProgram& program : Corpus()) {
    SCOPED_TRACE(program.name);
    ASSERT_TRUE(program.Loaded()) << program.problem;
    MemoryImage image;
    std::copy(program.bytes.begin(), program.bytes.end(), image.bytes.begin() + program.origin);
    const CodeTrace trace = TraceCode(image, AddressSet{}, program.request);
    const std::vector<TraceRegion> regions = TraceRegions(trace, image);
    ASSERT_FALSE(regions.empty());
    EXPECT_EQ(regions.front().first, program.origin);
    EXPECT_EQ(regions.back().last, program.End() - 1);
    std::vector<std::string> faults;
    for (std::size_t index = 0; index < regions.size(); ++index) {
      const TraceRegion& region = regions[index];
      const std::string text = RegionText(region);
      if (region.first > region.last) faults.push_back("reversed " + text);
      if (index > 0 && (region.first != regions[index - 1].last + 1u ||
                        region.reason == regions[index - 1].reason)) {
        faults.push_back("not behind a region of another reason: " + text);
      }
      for (uint32_t address = region.first; address <= region.last; ++address) {
        if (IsCode(trace.roles[address]) != DecidesCode(region.reason.rule)) {
          faults.push_back("the role at " + std::to_string(address) + " differs from " + text);
        }
        if (RegionAt(regions, static_cast<uint16_t>(address)) != &region) {
          faults.push_back("the lookup misses " + std::to_string(address) + " of " + text);
        }
      }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
    if (program.origin > 0) {
      EXPECT_EQ(RegionAt(regions, program.origin - 1), nullptr);
    }
    if (program.End() < MemorySize) {
      EXPECT_EQ(RegionAt(regions, static_cast<uint16_t>(program.End())), nullptr);
    }
  }
}

}  // namespace
