#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/memory_image.h"
#include "qt_fixture.h"
#include "workspace/desktop.h"
#include "workspace/workspace.h"

namespace {

// 64 KiB of NOPs, as if a whole image had been loaded at 0.
void LoadWholeImageOfNops() {
  session.image.bytes.fill(0);
  session.start = 0;
  session.load.result = 65536;
  session.load.end = 65536;
}

TEST_F(QtTest, EscapeStateFollowsPressAndReleaseNotRepeats) {
  EXPECT_FALSE(EscapeDown());
  PressEscape();
  EXPECT_TRUE(EscapeDown());
  QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(ListingView(), &repeatRelease);
  EXPECT_TRUE(EscapeDown());
  ReleaseEscape();
  EXPECT_FALSE(EscapeDown());
  QTest::keyPress(ListingView(), Qt::Key_A);
  EXPECT_FALSE(EscapeDown());
}

TEST_F(QtTest, EscapeOnTheWindowEndsTheLoopBeforeTheNextCommand) {
  PressEscape();
  MenuAction(4)->trigger();
  RunEventLoop(desktop);
  const Event left = WaitEvent();  // the loop left on the key press, before taking Quit
  EXPECT_EQ(left.kind, EventKind::MenuCommand);
  EXPECT_EQ(left.menuId, 4);
}

TEST_F(QtTest, AWaitWithATimeLimitEndsInTimeUpUnlessAnEventComes) {
  EXPECT_EQ(WaitEvent(5).kind, EventKind::TimeUp);
  MenuAction(4)->trigger();
  const Event event = WaitEvent(60000);
  EXPECT_EQ(event.kind, EventKind::MenuCommand);
  EXPECT_EQ(event.menuId, 4);
}

// In a process of its own: the signal stays asked for. It wakes a wait from another thread,
// comes before a command already waiting, stops a run as Escape does, and closes the box that
// is open and any put up after it. An alarm ends a child that would wait for ever. The child
// leaves with _Exit: what the font library keeps until the end of a process is no leak of ours
// to report.
TEST(QtSignalTest, SigtermAndSighupEndTheLoopAtItsNextWait) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          alarm(20);
          std::thread sender([signal] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            kill(getpid(), signal);
          });
          const bool woken = WaitEvent(10000).kind == EventKind::Terminate;
          sender.join();
          MenuAction(4)->trigger();
          const bool first = WaitEvent().kind == EventKind::Terminate;
          const bool closed = InputBox("Box", "Open while ending:", "text").empty() &&
                              !AskYesNo("Question", "Open while ending?");
          std::_Exit(woken && first && closed && EscapeDown() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << signal;
  }
}

// A box open when the signal comes closes as Cancel closes it.
TEST(QtSignalTest, ABoxOpenWhenTheSignalComesCloses) {
  EXPECT_EXIT(
      {
        alarm(20);
        QTimer::singleShot(50, [] { kill(getpid(), SIGTERM); });
        const bool closed = InputBox("Box", "Open before the signal:", "text").empty();
        std::_Exit(closed && WaitEvent().kind == EventKind::Terminate ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(QtTest, LostFocusForgetsEscape) {
  PressEscape();
  QEvent deactivate(QEvent::ApplicationDeactivate);
  QApplication::sendEvent(qApp, &deactivate);
  EXPECT_FALSE(EscapeDown());
}

TEST_F(QtTest, EscapeHeldAtTheStartStopsTheRunAfterTheFirstItem) {
  LoadWholeImageOfNops();
  PressEscape();
  RebuildListing(desktop);
  EXPECT_EQ(ListingCount(), 1);
}

// The press arrives while the run serves the window; the run stops at the next item and the
// view shows the last line listed.
TEST_F(QtTest, EscapePressedDuringARunStopsIt) {
  LoadWholeImageOfNops();
  PauseLongerThanAPollSlice();
  QTimer::singleShot(0, [] { PressEscape(); });
  RebuildListing(desktop);
  PushListingToView();
  EXPECT_GE(ListingCount(), 1);
  EXPECT_LT(ListingCount(), 65536);
  EXPECT_EQ(ListingSelected(), ListingCount() - 1);
  EXPECT_EQ(ViewSelectedRow(), ListingCount() - 1);
}

// Trace code serves the window as a listing does: Escape pressed while it traces stops it, and
// the marks stay as they were. A RET and zeros behind it, which the trace marks as data.
TEST_F(QtTest, EscapePressedDuringATraceStopsIt) {
  session.image.bytes.fill(0);
  session.image.bytes[0] = 0xC9;
  session.image.ClearMarks();
  session.userMarked.reset();
  session.start = 0;
  session.load.result = session.load.end = 0x100;
  PauseLongerThanAPollSlice();
  QTimer::singleShot(0, [] { PressEscape(); });
  TraceListing(desktop);
  EXPECT_TRUE(EscapeDown());
  EXPECT_EQ(session.image.marks[1], MarkCode);
  EXPECT_EQ(ListingCount(), 0);
  ReleaseEscape();
  TraceListing(desktop);
  EXPECT_EQ(session.image.marks[1], MarkByte);
  EXPECT_EQ(ListingCount(), 256);  // RET and a line for each byte
}

// Commands given while the list is being filled are lost; what is given afterwards arrives.
TEST_F(QtTest, CommandsDuringARunAreDropped) {
  LoadWholeImageOfNops();
  PauseLongerThanAPollSlice();
  bool given = false;
  QTimer::singleShot(0, [&given] {
    given = true;
    MenuAction(5)->trigger();
    EXPECT_FALSE(MainWindowWidget()->close());
  });
  RebuildListing(desktop);
  EXPECT_TRUE(given);
  EXPECT_EQ(ListingCount(), 65536);
  MenuAction(3)->trigger();
  const Event next = WaitEvent();
  EXPECT_EQ(next.kind, EventKind::MenuCommand);
  EXPECT_EQ(next.menuId, 3);
}

TEST_F(QtTest, WholeRunReachesTheView) {
  LoadWholeImageOfNops();
  RebuildListing(desktop);
  PushListingToView();
  QListView* list = ListingView();
  ASSERT_EQ(list->model()->rowCount(), 65536);
  const QModelIndex last = list->model()->index(65535, 0);
  EXPECT_EQ(last.data().toString(), "FFFF          00   NOP");
  EXPECT_EQ(ViewSelectedRow(), 65535);
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(last)));

  ListingClear();
  PushListingToView();
  EXPECT_EQ(list->model()->rowCount(), 0);
  EXPECT_EQ(ViewSelectedRow(), -1);
}

TEST_F(QtTest, ReplacedLineShowsInTheView) {
  FillListing(3, 1);
  ListingReplace(1, "0001 NOP ; entry");
  EXPECT_EQ(ListingView()->model()->index(1, 0).data().toString(), "0001 NOP ; entry");
}

TEST_F(QtTest, DroppedFilesArriveAsFullPathsJoinedByLineFeeds) {
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/roms/a.bin"), QUrl::fromLocalFile("/tmp/roms/b")});
  QWidget* viewport = ListingView()->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  const Event event = WaitEvent();
  EXPECT_EQ(event.kind, EventKind::FilesDropped);
  EXPECT_EQ(event.droppedNames, "/tmp/roms/a.bin\n/tmp/roms/b");
}

// A name that is not valid UTF-8 comes percent-encoded and arrives as its own bytes.
TEST_F(QtTest, DroppedNameNotInUtf8KeepsItsBytes) {
  QMimeData files;
  files.setData("text/uri-list", "file:///tmp/roms/zz%FF%FE.bin\r\nfile:///tmp/a%20b/%C3%A4\r\n");
  QWidget* viewport = ListingView()->viewport();
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &drop);
  const Event event = WaitEvent();
  EXPECT_EQ(event.kind, EventKind::FilesDropped);
  EXPECT_EQ(event.droppedNames, "/tmp/roms/zz\xFF\xFE.bin\n/tmp/a b/\xC3\xA4");
}

}  // namespace

namespace {

// The next event that is not the wake-up a key press gives the loop (the list passes Return on
// to the window too, so a press may wake it twice).
EventKind NextEventButWakeUps() {
  EventKind kind = WaitEvent().kind;
  while (kind == EventKind::Other) kind = WaitEvent().kind;
  return kind;
}

// Return on a line becomes a program event, for following the line.
TEST_F(QtTest, ReturnOnALineAsksToFollowIt) {
  FillListing(3, 1);
  QListView* list = ListingView();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(NextEventButWakeUps(), EventKind::ListActivated);
}

}  // namespace
