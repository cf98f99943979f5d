// Lists a 64 KiB image of random bytes in the program's real window, one poll per line, and
// prints the time from the Disassemble command to the last line selected and painted, with the
// number of times the list was painted during the run; then the same for Trace code, which
// traces the image, marks its data and lists it again, and for Disassemble once more with the
// traced marks, the lines in their colours and the memory map; and the peak memory of the
// process after tracing. Then Disassemble of the traced image with the trace's labels and a
// thousand names of the user's on screen, and the time to build the index of references of the
// traced image and to ask it for the most referred-to address.
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/address_references.h"
#include "engine/hex_text.h"
#include "engine/range_driver.h"
#include "platform/qt/qt_layer.h"
#include "shell/shell.h"
#include "tests/common/random_session.h"
#include "workspace/desktop.h"
#include "workspace/workspace.h"

namespace {

constexpr int Runs = 5;

class PaintCounter final : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

bool LastLineSelectedAndShown() {
  const QListView* list = ListingView();
  const int last = list->model()->rowCount() - 1;
  const QModelIndex current = list->selectionModel()->currentIndex();
  return last == ListingCount() - 1 && current.row() == last &&
         list->selectionModel()->isSelected(current) &&
         list->viewport()->rect().contains(list->visualRect(current));
}

// A command, then what the event loop does before it waits again: the listing reaches the view
// and the window is served.
double TimeOneRun(void (*command)(Desktop&), Desktop& desktop) {
  QElapsedTimer clock;
  clock.start();
  command(desktop);
  PushListingToView();
  QApplication::processEvents();
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Runs the command a few times; false when a run did not end with the last line on screen.
bool TimeRuns(void (*command)(Desktop&), Desktop& desktop, const char* name,
              PaintCounter& counter) {
  std::vector<double> seconds;
  int paintsPerRun = 0;
  for (int run = 0; run < Runs; ++run) {
    counter.paints = 0;
    seconds.push_back(TimeOneRun(command, desktop));
    paintsPerRun = counter.paints;
    if (!LastLineSelectedAndShown()) {
      std::fprintf(stderr, "%s: the last line is not selected and on screen\n", name);
      return false;
    }
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%s to last line selected and painted: best %.3f s, median %.3f s, "
              "worst %.3f s (%d runs, %d lines)\n",
              name, seconds.front(), seconds[Runs / 2], seconds.back(), Runs, ListingCount());
  std::printf("list painted %d times during the last run\n", paintsPerRun);
  return true;
}

// A thousand names, one every 64 bytes.
void NameAddresses(Session& session) {
  for (uint32_t address = 0; address < 0x10000; address += 64) {
    session.labels[static_cast<uint16_t>(address)] = {"name_" + HexWord(address).substr(1)};
  }
}

// The index made as References makes it, then one question of it: the address most items name.
void TimeReferences(const Session& session) {
  std::vector<double> seconds;
  std::size_t found = 0;
  for (int run = 0; run < Runs; ++run) {
    QElapsedTimer clock;
    clock.start();
    const AddressReferences references(session.image,
                                         std::vector<ListedSpan>{{0, RangeThroughTopOfMemory}});
    found = references.To(0x0038, 0x0039).size();
    seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("References index of the traced image and one question ($0038, %zu items): "
              "best %.4f s, median %.4f s, worst %.4f s (%d runs)\n",
              found, seconds.front(), seconds[Runs / 2], seconds.back(), Runs);
}

// The most resident memory the process has had (the kernel's VmHWM), in MiB.
double PeakResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto desktop = std::make_unique<Desktop>();
  if (!StartProgram(*desktop, argc, argv)) return 1;
  LoadRandomImage(desktop->session);
  PaintCounter counter;
  ListingView()->viewport()->installEventFilter(&counter);
  for (int settle = 0; settle < 20; ++settle) QApplication::processEvents();

  std::printf("64 KiB random image, platform %s\n", qPrintable(QApplication::platformName()));
  if (!TimeRuns(RebuildListing, *desktop, "Disassemble", counter)) return 1;
  if (!TimeRuns(TraceListing, *desktop, "Trace code", counter)) return 1;
  std::printf("peak resident memory after tracing: %.1f MiB\n", PeakResidentMiB());
  if (!TimeRuns(RebuildListing, *desktop, "Disassemble traced, in colours, with the map",
                counter)) {
    return 1;
  }
  NameAddresses(desktop->session);
  if (!TimeRuns(RebuildListingWithComments, *desktop, "Disassemble, traced, with names",
                counter)) {
    return 1;
  }
  TimeReferences(desktop->session);
  LeaveProgram();
  return 0;
}
