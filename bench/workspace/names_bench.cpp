// The desktop's commands on the user's names, timed on the headless platform: the workspace
// code the window runs, with the requesters and the input box answered by script. For 10,000,
// 40,000 and 100,000 names at random addresses of the 64 KiB random image (one in ten an "L"
// name of another address, which the export's own labels must step around), prints the
// milliseconds of Import symbols, Label on the last line, Export symbols and Export source.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/hex_text.h"
#include "engine/source_labels.h"
#include "platform/headless/script.h"
#include "tests/common/random_session.h"
#include "workspace/desktop.h"
#include "workspace/workspace.h"

namespace fs = std::filesystem;

namespace {

constexpr int NameCounts[] = {10000, 40000, 100000};

std::string SymbolText(int count) {
  std::mt19937 generator(static_cast<uint32_t>(count));
  std::string text;
  for (int index = 0; index < count; ++index) {
    const auto address = static_cast<uint16_t>(generator());
    // index * 7 runs through every address once before it repeats: no "L" name twice.
    const std::string name = index % 10 == 0 ? LabelName(static_cast<uint16_t>(index * 7))
                                             : "name_" + std::to_string(index);
    text += name + " EQU " + HexWord(address) + "\n";
  }
  return text;
}

double Milliseconds(void (*command)(Desktop&), Desktop& desktop) {
  const auto start = std::chrono::steady_clock::now();
  command(desktop);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main() {
  const fs::path folder = fs::temp_directory_path() / ("quorvane-names-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::printf("%8s %10s %10s %10s %10s  (ms, headless platform)\n", "names", "import", "label",
              "symbols", "source");
  const auto desktop = std::make_unique<Desktop>();
  for (const int count : NameCounts) {
    const fs::path symbols = folder / ("names-" + std::to_string(count) + ".sym");
    std::ofstream(symbols, std::ios::binary) << SymbolText(count);
    ResetHeadless();
    ResetDesktop(*desktop, folder.string());
    LoadRandomImage(desktop->session);
    RebuildListing(*desktop);
    ScriptAnswer(symbols.string());
    const double import = Milliseconds(ImportSymbolFile, *desktop);
    Headless().messages.clear();  // "Read N names from ..."
    ListingSelect(ListingCount() - 1);
    ScriptAnswer("last_line");
    const double label = Milliseconds(EnterLabel, *desktop);
    ScriptAnswer((folder / "out.sym").string());
    const double symbolsOut = Milliseconds(ExportSymbolFile, *desktop);
    ScriptAnswer((folder / "out.asm").string());
    const double source = Milliseconds(ExportSourceFile, *desktop);
    if (!Headless().messages.empty()) {
      std::fprintf(stderr, "names_bench: %s: %s\n", Headless().messages.front().first.c_str(),
                   Headless().messages.front().second.c_str());
      return 1;
    }
    std::printf("%8d %10.1f %10.1f %10.1f %10.1f\n", count, import, label, symbolsOut, source);
  }
  fs::remove_all(folder);
  return 0;
}
