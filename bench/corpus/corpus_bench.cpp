// Prints how the code-flow trace measures on the calibration corpus: for each program, the
// share of its bytes the trace puts on the side the source puts them, the share of its code
// kept as code, and the traced instructions that overlap the source's; then the figures of the
// corpus in all and of the hard cases in all.
//
// Given a folder, it measures the programs in it instead, each in a folder of its own with
// NAME.bin, NAME.truth (a character a byte: c code, d data, anything else not counted) and
// about.txt, whose lines "load $C000" and "entries: C400 C800" (or "entries: none ...") say
// what a user would tell the trace. A README.md beside them may hold a table with a row
// "| NAME | ... | 0.857 |" whose last figure is another tool's share of bytes on the right
// side: it is printed beside the trace's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/files.h"
#include "tests/corpus/corpus.h"

namespace {

namespace fs = std::filesystem;

struct RealProgram {
  std::string name;
  uint16_t load = 0;
  std::vector<uint8_t> bytes;
  std::string truth;
  std::vector<uint16_t> entries;
};

std::optional<RealProgram> ReadRealProgram(const fs::path& folder) {
  RealProgram program;
  program.name = folder.filename().string();
  const fs::path bin = folder / (program.name + ".bin");
  const fs::path truth = folder / (program.name + ".truth");
  if (!fs::exists(bin) || !fs::exists(truth) || !fs::exists(folder / "about.txt")) return {};
  const std::string bytes = ReadWholeFile(bin);
  program.bytes.assign(bytes.begin(), bytes.end());
  program.truth = ReadWholeFile(truth);
  std::istringstream about(ReadWholeFile(folder / "about.txt"));
  for (std::string line; std::getline(about, line);) {
    if (line.starts_with("load $")) program.load = std::stoi(line.substr(6), nullptr, 16);
    if (!line.starts_with("entries:") || line.find("none") != std::string::npos) continue;
    std::istringstream words(line.substr(8));
    for (std::string word; words >> word;) {
      program.entries.push_back(static_cast<uint16_t>(std::stoi(word, nullptr, 16)));
    }
  }
  return program;
}

// The last figure of each table row of the folder's README, by the row's first cell.
std::map<std::string, std::string> PeerFigures(const fs::path& folder) {
  std::map<std::string, std::string> figures;
  if (!fs::exists(folder / "README.md")) return figures;
  std::istringstream readme(ReadWholeFile(folder / "README.md"));
  for (std::string line; std::getline(readme, line);) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '|');) {
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
    }
    if (cells.size() > 2 && line.starts_with("|")) figures[cells[1]] = cells.back();
  }
  return figures;
}

struct RealScore {
  uint32_t code = 0, codeKept = 0, data = 0, dataKept = 0;
  double Right() const { return 100.0 * (codeKept + dataKept) / std::max(1u, code + data); }
  double CodeKept() const { return 100.0 * codeKept / std::max(1u, code); }
  double DataKept() const { return 100.0 * dataKept / std::max(1u, data); }
};

RealScore Score(const RealProgram& program, const CodeTrace& trace) {
  RealScore score;
  for (std::size_t offset = 0; offset < program.bytes.size() && offset < program.truth.size();
       ++offset) {
    const bool code = IsCode(trace.roles[(program.load + offset) & 0xFFFF]);
    if (program.truth[offset] == 'c') {
      ++score.code;
      score.codeKept += code;
    } else if (program.truth[offset] == 'd') {
      ++score.data;
      score.dataKept += !code;
    }
  }
  return score;
}

// The quickest of a few traces, in milliseconds.
double TraceMilliseconds(const MemoryImage& image, const TraceRequest& request) {
  double quickest = 1e9;
  for (int run = 0; run < 5; ++run) {
    const auto begin = std::chrono::steady_clock::now();
    const CodeTrace trace = TraceCode(image, AddressSet{}, request);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
    quickest = std::min(quickest, took.count());
  }
  return quickest;
}

int MeasureFolder(const fs::path& folder) {
  const std::map<std::string, std::string> peer = PeerFigures(folder);
  std::printf("%-14s %7s %11s %10s %10s %8s %8s\n", "program", "bytes", "right side",
              "code kept", "data kept", "ms", "peer");
  std::vector<fs::path> programs;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_directory()) programs.push_back(entry.path());
  }
  std::sort(programs.begin(), programs.end());
  RealScore all;
  double rightSum = 0, codeSum = 0, dataSum = 0;
  int measured = 0;
  for (const fs::path& path : programs) {
    const std::optional<RealProgram> program = ReadRealProgram(path);
    if (!program) continue;
    const auto image = std::make_unique<MemoryImage>();
    for (std::size_t offset = 0; offset < program->bytes.size(); ++offset) {
      image->bytes[(program->load + offset) & 0xFFFF] = program->bytes[offset];
    }
    TraceRequest request{program->load,
                         static_cast<int32_t>(program->load + program->bytes.size())};
    request.entries = program->entries;
    const RealScore score = Score(*program, TraceCode(*image, AddressSet{}, request));
    const auto figure = peer.find(program->name);
    std::printf("%-14s %7zu %9.2f %% %8.2f %% %8.2f %% %8.2f %8s\n", program->name.c_str(),
                program->bytes.size(), score.Right(), score.CodeKept(), score.DataKept(),
                TraceMilliseconds(*image, request),
                figure == peer.end() ? "" : figure->second.c_str());
    all.code += score.code;
    all.codeKept += score.codeKept;
    all.data += score.data;
    all.dataKept += score.dataKept;
    rightSum += score.Right();
    codeSum += score.CodeKept();
    dataSum += score.DataKept();
    ++measured;
  }
  if (measured == 0) {
    std::printf("no programs in %s\n", folder.string().c_str());
    return 1;
  }
  std::printf("%-14s %7s %9.2f %% %8.2f %% %8.2f %%\n", "in all", "", all.Right(),
              all.CodeKept(), all.DataKept());
  std::printf("%-14s %7s %9.2f %% %8.2f %% %8.2f %%\n", "average", "", rightSum / measured,
              codeSum / measured, dataSum / measured);
  return 0;
}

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

int main(int argc, char** argv) {
  if (argc > 1) return MeasureFolder(argv[1]);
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
