// Opens a project whose comment is 10 MB long in the program's real window and prints the time
// from the Open project command to the listing painted, and the time the list takes to paint
// again with that comment's line on screen: wall time, and the process's CPU time, which other
// work on a shared machine does not stretch.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QListView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/qt_layer.h"
#include "shell/shell.h"
#include "tests/common/test_support.h"
#include "workspace/workspace.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t CommentBytes = 10 * 1000 * 1000;
constexpr int Repaints = 5;

// Sixteen NOPs, all on screen, the last line carrying the comment.
fs::path WriteProject(const fs::path& folder) {
  const fs::path image = folder / "nops.bin";
  std::ofstream(image, std::ios::binary) << std::string(16, '\0');
  const fs::path project = folder / "huge.qvp";
  std::ofstream(project, std::ios::binary)
      << "quorvane-project 1\nimage \"nops.bin\"\nsize 16\nsha256 " << ReadFileStart(image.string(), 16, WaitWithoutLimit, ReadDigest::Sha256).sha256
      << "\nstart $0000\nlayout no-bytes\ncomment $000F \"" << std::string(CommentBytes, 'c')
      << "\"\n";
  return project;
}

// Chooses path in the requester once it is up, from inside its own event loop.
void ChooseInRequester(const fs::path& path) {
  QTimer::singleShot(0, [path] {
    auto* requester = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (requester == nullptr) return;
    requester->selectFile(QString::fromStdString(path.string()));
    QMetaObject::invokeMethod(requester, "accept");
  });
}

struct Seconds {
  double wall;
  double cpu;
  bool operator<(const Seconds& other) const { return wall < other.wall; }
};

template <typename Work>
Seconds Time(Work work) {
  QElapsedTimer clock;
  clock.start();
  const std::clock_t cpu = std::clock();
  work();
  return {static_cast<double>(clock.nsecsElapsed()) / 1e9,
          static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

// The command, then what the event loop does before it waits again.
Seconds TimeOpening(Desktop& desktop, const fs::path& project) {
  ChooseInRequester(project);
  return Time([&] {
    OpenProjectFile(desktop);
    PushListingToView();
    ListingView()->viewport()->repaint();
    QApplication::processEvents();
  });
}

Seconds TimeRepaint() {
  return Time([] { ListingView()->viewport()->repaint(); });
}

}  // namespace

int main(int argc, char** argv) {
  const auto desktop = std::make_unique<Desktop>();
  if (!StartProgram(*desktop, argc, argv)) return 1;
  const fs::path folder = MakeTemporaryFolder("quorvane-bench");
  const fs::path project = WriteProject(folder);
  for (int settle = 0; settle < 20; ++settle) QApplication::processEvents();

  const Seconds opening = TimeOpening(*desktop, project);
  const std::size_t lineBytes = ListingCount() == 16 ? ListingLine(15).size() : 0;
  std::vector<Seconds> repaints;
  for (int run = 0; run < Repaints; ++run) repaints.push_back(TimeRepaint());
  std::sort(repaints.begin(), repaints.end());
  fs::remove_all(folder);
  if (lineBytes < CommentBytes) {
    std::fprintf(stderr, "the comment is not on its line\n");
    return 1;
  }
  std::printf("a %zu-byte comment on the last of 16 lines, platform %s\n", CommentBytes,
              qPrintable(QApplication::platformName()));
  std::printf("Open project to listing painted: %.3f s (CPU %.3f s)\n", opening.wall,
              opening.cpu);
  const Seconds& median = repaints[Repaints / 2];
  std::printf("list repainted: best %.3f s, median %.3f s (CPU %.3f s), worst %.3f s (%d runs)\n",
              repaints.front().wall, median.wall, median.cpu, repaints.back().wall, Repaints);
  LeaveProgram();
  return 0;
}
