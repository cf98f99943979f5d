// Prints how the code-flow trace measures on the calibration corpus: for each program, the
// share of its bytes the trace puts on the side the source puts them, the share of its code
// kept as code, and the traced instructions that overlap the source's; then the figures of the
// corpus in all and of the hard cases in all.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/corpus/corpus.h"

namespace {

const char* KindName(CorpusKind kind) {
  switch (kind) {
    case CorpusKind::CompiledC:
      return "C";
    case CorpusKind::Firmware:
      return "firmware";
    case CorpusKind::HardCase:
      return "hard case";
  }
  return "";
}

void PrintRow(const std::string& name, const char* kind, const TraceScore& score) {
  std::printf("%-26s %-9s %7u %7u %8.2f %% %8.2f %% %8u\n", name.c_str(), kind, score.bytes,
              score.code, score.RightShare(), score.CodeKeptShare(), score.overlaps);
}

}  // namespace

int main() {
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / "quorvane-corpus-bench";
  std::filesystem::create_directories(scratch);
  std::printf("%-26s %-9s %7s %7s %10s %10s %8s\n", "program", "kind", "bytes", "code",
              "right side", "code kept", "overlaps");
  TraceScore corpus, hardCases;
  int failures = 0;
  for (const CorpusEntry& entry : CorpusEntries()) {
    const CorpusProgram program =
        LoadCorpusProgram(entry, QUORVANE_CORPUS_BUILT, QUORVANE_CORPUS_SOURCES, scratch);
    if (!program.Loaded()) {
      std::printf("%-26s not read: %s\n", entry.name.c_str(), program.problem.c_str());
      ++failures;
      continue;
    }
    const TraceScore score = ScoreTrace(program, TraceCorpusProgram(program));
    PrintRow(entry.name, KindName(entry.kind), score);
    (entry.kind == CorpusKind::HardCase ? hardCases : corpus) += score;
  }
  PrintRow("corpus in all", "", corpus);
  PrintRow("hard cases in all", "", hardCases);
  std::filesystem::remove_all(scratch);
  return failures == 0 ? 0 : 1;
}
