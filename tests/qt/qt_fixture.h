// The Qt tests share one program started as the user would start it (window, list, menus),
// on Qt's offscreen platform, and look at the real widgets.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/qt_layer.h"
#include "shell/shell.h"
#include "tests/common/listing_rows.h"
#include "tests/common/test_support.h"
#include "workspace/workspace.h"

// One program for the whole test run: Qt wants one application object per process.
inline Desktop desktop;
inline Session& session = desktop.session;

class RunningProgram : public ::testing::Environment {
 public:
  void SetUp() override {
    static char name[] = "quorvane";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    // The user's own state folder (a window made resizable) plays no part.
    stateHome_ = MakeTemporaryFolder("quorvane-qt-state");
    setenv("XDG_STATE_HOME", stateHome_.c_str(), 1);
    ASSERT_TRUE(StartProgram(desktop, argc, argv));
    WatchForRunaway();
  }
  void TearDown() override {
    LeaveProgram();
    std::filesystem::remove_all(stateHome_);
  }

 private:
  std::filesystem::path stateHome_;

  // A run lists at most 65,536 lines. One that goes round memory past $FFFF never ends and
  // its listing grows until memory runs out; a run serves the window every few milliseconds,
  // so this timer sees such a listing early and stops the process loudly.
  static void WatchForRunaway() {
    static constexpr int MostLines = 4 * 65536;
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [] {
      if (ListingCount() < MostLines) return;
      std::fprintf(stderr, "listing of %d lines, more than any run can list; stopped\n",
                   ListingCount());
      std::abort();
    });
    watch->start(20);
  }
};

class QtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QApplication::processEvents();
    ListingClear();
    desktop.rows.clear();
    ReleaseEscape();
    DropQueuedEvents();
    UnpictureWindow();
  }

  // The colours and the memory map stay once a command has brought them; each test starts
  // from the window as the program opens it.
  static void UnpictureWindow() {
    desktop.pictured = false;
    if (!desktop.memoryMapShown) return;
    MemoryMapWidget()->hide();
    NarrowListingBy(-MemoryMapWidget()->width());
    desktop.memoryMapShown = false;
  }

  // To the list, which has the focus whenever the window has it. The offscreen platform gives
  // the activation to no window when a box or menu closes, where a desktop gives it back.
  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    MainWindowWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindowWidget()));
    QTest::keyClick(ListingView(), static_cast<Qt::Key>(key), modifiers);
  }

  // A listing of NOPs from $0000, lines as the program lays them out, the last one selected.
  static void ListNops(int count) {
    session.image.bytes.fill(0);
    session.start = 0;
    session.load.result = count;
    session.load.end = count;
    RebuildListing(desktop);
    PushListingToView();
  }

  static void PressEscape() { QTest::keyPress(ListingView(), Qt::Key_Escape); }
  static void ReleaseEscape() { QTest::keyRelease(ListingView(), Qt::Key_Escape); }

  // A run serves the window at most once per time slice; after this pause its first line does.
  static void PauseLongerThanAPollSlice() { QTest::qWait(30); }

  // Runs the real event loop over what is queued, then a Quit behind it.
  static void RunLoopThenQuit() {
    MenuAction(4)->trigger();
    RunEventLoop(desktop);
  }

  static void FillListing(int lines, int selected) {
    std::vector<std::string> texts;
    for (int line = 0; line < lines; ++line) texts.push_back("000" + std::to_string(line) + " NOP");
    ShowListing(desktop, texts, selected);
    PushListingToView();
  }

  static int ViewSelectedRow() {
    const QModelIndexList rows = ListingView()->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
  }

  static QPoint RowCentre(int row) {
    return ListingView()->visualRect(ListingView()->model()->index(row, 0)).center();
  }
};
