// The code-flow trace measured on programs of our own, assembled by pasmo: for every byte the
// source says whether an instruction or data made it. Each program reports the share of its
// bytes the trace puts on the side the source puts them, and the share of its code kept as code.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "tests/common/assembled_program.h"
#include "tests/common/test_support.h"
#include "tests/common/traced_programs.h"

namespace {

struct Figures {
  uint32_t bytes = 0;
  uint32_t rightSide = 0;
  uint32_t code = 0;
  uint32_t codeKept = 0;
  std::vector<uint16_t> misplacedStarts;  // instructions the source does not start there
  double RightShare() const { return 100.0 * rightSide / bytes; }
  double CodeShare() const { return code == 0 ? 100.0 : 100.0 * codeKept / code; }
};

Figures Measure(const AssembledProgram& program, const CodeTrace& trace) {
  Figures figures;
  for (std::size_t offset = 0; offset < program.bytes.size(); ++offset) {
    const ByteRole role = trace.roles[program.origin + offset];
    const bool tracedCode = IsCode(role);
    ++figures.bytes;
    figures.rightSide += tracedCode == program.code[offset];
    figures.code += program.code[offset];
    figures.codeKept += program.code[offset] && tracedCode;
    if (role == ByteRole::Instruction && !program.instructionStart[offset]) {
      figures.misplacedStarts.push_back(static_cast<uint16_t>(program.origin + offset));
    }
  }
  return figures;
}

TEST(TracedPrograms, BytesLandOnTheSideTheSourcePutsThem) {
  const std::filesystem::path folder = MakeTemporaryFolder("quorvane-traced");
  ASSERT_FALSE(folder.empty());
  for (const TracedProgram& test : TracedPrograms(QUORVANE_TEST_PROGRAMS)) {
    SCOPED_TRACE(test.source.filename().string());
    const AssembledProgram program =
        AssembleFile(test.source, folder);
    ASSERT_TRUE(program.assembled) << program.messages;
    MemoryImage image;
    std::copy(program.bytes.begin(), program.bytes.end(), image.bytes.begin() + program.origin);
    const CodeTrace trace = TraceCode(image, AddressSet{}, RequestFor(test, program));
    const Figures figures = Measure(program, trace);
    std::printf("%-9s %5u bytes: %6.2f %% on the right side, %6.2f %% of %u code bytes kept\n",
                test.source.filename().c_str(), figures.bytes, figures.RightShare(), figures.CodeShare(),
                figures.code);
    for (std::size_t offset = 0; offset < program.bytes.size(); ++offset) {
      const ByteRole role = trace.roles[program.origin + offset];
      if (IsCode(role) != program.code[offset]) {
        std::printf("  %04X: source %s, trace %d\n", unsigned(program.origin + offset),
                    program.code[offset] ? "code" : "data", int(role));
      }
    }
    EXPECT_GE(figures.RightShare(), 99.5);
    EXPECT_GE(figures.CodeShare(), 99.9);
    EXPECT_TRUE(figures.misplacedStarts.empty())
        << "first instruction the source does not start: " << figures.misplacedStarts.front();
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
