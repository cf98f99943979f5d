// What a full undo history costs: the 64 KiB random image traced with Trace code on the
// headless platform, then as many changes as the history keeps, of three kinds: a byte mark
// at a new address each time (every step holds its own marks), a comment each time (every
// step its own comments, the trace's included), and Clear marks and Trace code in turn
// (marks and texts). Prints the heap the history holds (malloc's count of bytes in use), the
// mark runs of one step, and the milliseconds of a step recorded and of an Undo, which lists
// the image again.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/headless/script.h"
#include "platform/platform.h"
#include "tests/common/random_session.h"
#include "workspace/desktop.h"
#include "workspace/undo.h"
#include "workspace/workspace.h"

namespace {

struct ChangeKind {
  const char* name;
  std::function<void(Desktop&, int step)> change;  // records its step as the command does
};

void MarkNextAddress(Desktop& desktop, int step) {
  ListingSelect(step * 97 % ListingCount());
  MarkSelectedLine(desktop, MarkByte);
}

void CommentNextLine(Desktop& desktop, int step) {
  RecordUndoStep(desktop);
  SetLineComment(desktop, step * 97 % ListingCount(), "comment " + std::to_string(step));
}

void ClearOrTrace(Desktop& desktop, int step) {
  if (step % 2 == 0) {
    RecordUndoStep(desktop);
    ClearMarks(desktop.session);
  } else {
    TraceListing(desktop);
  }
}

const ChangeKind ChangeKinds[] = {
    {"byte mark", MarkNextAddress},
    {"comment", CommentNextLine},
    {"clear/trace", ClearOrTrace},
};

double MiB(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main() {
  std::printf("%-12s %6s %12s %10s %12s %10s\n", "change", "steps", "history MiB", "mark runs",
              "command ms", "undo ms");
  const auto desktop = std::make_unique<Desktop>();
  for (const ChangeKind& kind : ChangeKinds) {
    ResetHeadless();
    ResetDesktop(*desktop, "/tmp");
    LoadRandomImage(desktop->session);
    TraceListing(*desktop);
    ForgetUndoHistory(*desktop);
    const std::size_t heapBefore = mallinfo2().uordblks;
    const auto commands = std::chrono::steady_clock::now();
    for (int step = 0; step < static_cast<int>(UndoDepth); ++step) kind.change(*desktop, step);
    const double commandMs = MillisecondsSince(commands) / UndoDepth;
    const std::size_t heapAfter = mallinfo2().uordblks;
    const std::size_t steps = desktop->history.undone.size();
    const std::size_t runs = desktop->history.undone.back().marks->size();
    const auto undoing = std::chrono::steady_clock::now();
    Undo(*desktop);
    const double undoMs = MillisecondsSince(undoing);
    std::printf("%-12s %6zu %12.2f %10zu %12.3f %10.1f\n", kind.name, steps,
                MiB(heapAfter - heapBefore), runs, commandMs, undoMs);
  }
  return 0;
}
