/*
 * Tests the Qt main window of the running program: its fixed and resizable geometry, the listing's
 * font and view settings, the menus and their ids, check marks, mouse handling in the list, the
 * close box and line tooltips. A RunningProgram environment is registered with googletest and set
 * up once before all tests. Each QtTest then reaches widgets and menu actions through accessor
 * functions. Triggering a menu item only queues its command, so tests call RunLoopThenQuit before
 * reading the state that command changes.
 */
#include <QFontInfo>

#include <algorithm>
#include <utility>
#include <vector>

#include "qt_fixture.h"
#include "workspace/desktop.h"

namespace {

// The pointer is kept only so that the registration runs during static initialisation; googletest
// owns the environment from then on.
const auto* const Program = ::testing::AddGlobalTestEnvironment(new RunningProgram);

using Items = std::vector<std::pair<int, QString>>;

// Every menu id the tests look up. MenuItems maps an action back to its id by searching this
// table, so an action whose id is absent here reads as -1, the same id a separator gets.
constexpr int AllIds[] = {0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,
                          100, 101, 102, 103, 104, 105, 106, 110, 112, 114, 115, 116,
                          117, 118, 119, 120, 121, 122, 123, 124, 125, 130, 131, 132,
                          133, 134, 135, 136, 137, 138};

// The items of a menu as (id, text), a separator as (-1, "").
Items MenuItems(const QMenu* menu) {
  Items items;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      items.emplace_back(-1, QString());
      continue;
    }
    int id = -1;
    // Linear scan over every id for each action; if two ids ever gave the same action, the later
    // id in the table would win.
    for (int candidate : AllIds) {
      if (MenuAction(candidate) == action) id = candidate;
    }
    items.emplace_back(id, action->text());
  }
  return items;
}

TEST_F(QtTest, FixedWindowWithListUnderTheMenuBar) {
  QMainWindow* window = MainWindowWidget();
  EXPECT_EQ(window->windowTitle(), "Quorvane 0.9a");
  EXPECT_EQ(window->size(), QSize(640, 480));
  EXPECT_EQ(window->minimumSize(), QSize(640, 480));
  EXPECT_EQ(window->maximumSize(), QSize(640, 480));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->isVisible());

  // 460 pixels high below a menu bar of up to 20; a taller bar leaves it less room.
  QApplication::processEvents();
  QListView* list = ListingView();
  const int menuBarHeight = window->menuBar()->height();
  // Geometry is relative to the central area, so the list starts at (0,0) there, and mapTo gives
  // its offset in the window. With a 20-pixel bar the list is 640x460; with a 24-pixel bar it is
  // 640x456.
  EXPECT_EQ(list->geometry(), QRect(0, 0, 640, std::min(460, 480 - menuBarHeight)));
  EXPECT_EQ(list->mapTo(window, QPoint(0, 0)).y(), menuBarHeight);
  EXPECT_EQ(list->selectionMode(), QAbstractItemView::ContiguousSelection);
  EXPECT_EQ(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(list->frameShadow(), QFrame::Sunken);
  EXPECT_TRUE(list->viewport()->acceptDrops());
}

// Resizable: the list and the strip fill the window at any size, the strip at the right edge;
// fixed again, all is where the program opened it.
TEST_F(QtTest, AResizableWindowIsFilledByTheListAndTheStrip) {
  QMainWindow* window = MainWindowWidget();
  QWidget* area = window->centralWidget();
  QWidget* map = MemoryMapWidget();
  const QRect fixedList = ListingView()->geometry();
  // Resizable lowers the minimum to 320x240, lifts the maximum and adds the maximise button, all
  // without hiding the window.
  SetWindowResizable(true);
  EXPECT_EQ(window->minimumSize(), QSize(320, 240));
  EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->isVisible());
  window->resize(900, 700);
  QApplication::processEvents();
  // Without the memory map, the list alone covers the whole central area at the new size.
  EXPECT_EQ(ListingView()->geometry(), QRect(QPoint(0, 0), area->size()));

  // The map takes one role per byte of memory. Showing it and setting desktop.memoryMapShown gives
  // a 16-pixel strip at the right edge: an area 900 wide would leave the list 884 wide, with the
  // strip starting at x 884.
  ShowMemoryMap(std::vector<MapRole>(MemorySize, MapRole::Code));
  desktop.memoryMapShown = true;
  const int width = area->width(), height = area->height();
  EXPECT_EQ(ListingView()->geometry(), QRect(0, 0, width - 16, height));
  EXPECT_EQ(map->geometry(), QRect(width - 16, 0, 16, height));
  window->resize(700, 500);
  QApplication::processEvents();
  // After a further resize the strip follows the new right edge instead of keeping its old x.
  EXPECT_EQ(map->geometry(), QRect(area->width() - 16, 0, 16, area->height()));

  SetWindowResizable(false);
  QApplication::processEvents();
  // Fixed again, the window returns to 640x480, and with the map still shown the strip sits at x
  // 624 over the 460-pixel area. The list keeps its earlier fixed geometry minus 16 pixels of
  // width.
  EXPECT_EQ(window->size(), QSize(640, 480));
  EXPECT_EQ(window->maximumSize(), QSize(640, 480));
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(map->geometry(), QRect(624, 0, 16, 460));
  EXPECT_EQ(ListingView()->geometry(), fixedList.adjusted(0, 0, -16, 0));
}

TEST_F(QtTest, ListingFontIsCourierOrAnotherFixedPitchFace) {
  const QFont font = ListingView()->font();
  EXPECT_EQ(font.family(), "Courier");
  EXPECT_EQ(font.pointSize(), 12);
  // If this fails, the message names the face actually resolved, which may differ from the
  // requested Courier.
  EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
}

TEST_F(QtTest, MenusInOrderWithTheirIds) {
  const QList<QAction*> titles = MainWindowWidget()->menuBar()->actions();
  // ASSERT stops the test before titles[1] and titles[2] are indexed if there are fewer than three
  // menus.
  ASSERT_EQ(titles.size(), 3);
  EXPECT_EQ(titles[0]->text(), "File");
  // Items are compared in menu order, not id order; for example Disassemble (3) comes before
  // Comment (2).
  EXPECT_EQ(MenuItems(titles[0]->menu()), (Items{{0, "Open..."}, {1, "Save..."},
                                                 {3, "Disassemble"}, {2, "Comment..."},
                                                 {-1, ""}, {4, "Quit"}}));
  EXPECT_EQ(titles[1]->text(), "Option");
  EXPECT_EQ(MenuItems(titles[1]->menu()),
            (Items{{5, "Starting address..."}, {-1, ""}, {8, "Byte after address"},
                   {6, "No bytes"}, {7, "Byte as comments"}}));
  EXPECT_EQ(titles[2]->text(), "Tools");
  EXPECT_EQ(MenuItems(titles[2]->menu()),
            (Items{{100, "Go to address..."}, {101, "Find..."}, {102, "Find next"}, {-1, ""},
                   {103, "Mark as code"}, {104, "Mark as byte"}, {105, "Mark as word"},
                   {-1, ""}, {106, "Clear marks"}, {-1, ""}, {120, "Trace code"},
                   {121, "Entry point"}, {122, "Call arguments..."}, {123, "Label..."},
                   {-1, ""}, {130, "Save project..."}, {131, "Open project..."},
                   {132, "Keep comments when disassembling"}, {133, "Import symbols..."},
                   {134, "Export symbols..."}, {114, "Back"}, {115, "Forward"},
                   {116, "Show names"}, {117, "References..."}, {118, "Undo"},
                   {119, "Redo"}, {125, "Label data in exports"}, {124, "Mark as text"},
                   {135, "Import file..."},
                   {-1, ""}, {138, "Find bytes..."}, {136, "Reopen last session"},
                   {137, "Resizable window"},
                   {-1, ""}, {112, "Where-from comments"}, {110, "Export source..."}}));
  // The pop-up has ids 9 to 11 of its own, distinct from the Tools items 103 to 105 that carry the
  // same texts.
  EXPECT_EQ(MenuItems(PopupMenuWidget()),
            (Items{{9, "Mark as code"}, {10, "Mark as byte"}, {11, "Mark as word"}}));
}

std::vector<bool> FormatChecks() {
  // Check states in the order No bytes (6), Byte as comments (7), Byte after address (8).
  return {MenuAction(6)->isChecked(), MenuAction(7)->isChecked(), MenuAction(8)->isChecked()};
}

// A click on a format item only asks for the command: the mark moves when the loop has run it.
TEST_F(QtTest, FormatCheckMarksFollowTheCommands) {
  EXPECT_EQ(FormatChecks(), (std::vector{false, false, true}));
  MenuAction(6)->trigger();
  EXPECT_EQ(FormatChecks(), (std::vector{false, false, true}));
  // Until the loop runs the queued command, the mark stays on 8; after the run it has moved to 6.
  RunLoopThenQuit();
  EXPECT_EQ(FormatChecks(), (std::vector{true, false, false}));

  MenuAction(6)->trigger();  // the item already checked stays checked
  MenuAction(7)->trigger();
  MenuAction(8)->trigger();
  RunLoopThenQuit();
  // The three commands run in queue order, so the last one, 8, holds the mark.
  EXPECT_EQ(FormatChecks(), (std::vector{false, false, true}));
  // Items that are not layout items stay unchecked through all of this.
  for (int id : {0, 3, 4, 5}) EXPECT_FALSE(MenuAction(id)->isChecked()) << id;
}

// Check items of their own, off at start, that their commands turn on and off.
TEST_F(QtTest, CheckItemsShowTheirSettings) {
  // Pointers into the settings, so each check reads the value as it stands after the loop has run.
  const std::vector<std::pair<int, const bool*>> items = {{132, &desktop.keepComments},
                                                          {112, &session.whereFromComments}};
  for (const auto& [id, setting] : items) {
    SCOPED_TRACE(id);
    QAction* item = MenuAction(id);
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    RunLoopThenQuit();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(*setting);
    item->trigger();
    RunLoopThenQuit();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(*setting);
  }
  // Switching these items leaves the layout marks where they started.
  EXPECT_EQ(FormatChecks(), (std::vector{false, false, true}));
}

// "Show names" is a check item on at start.
TEST_F(QtTest, ShowNamesIsCheckedAtStartAndSwitches) {
  QAction* item = MenuAction(116);
  EXPECT_TRUE(item->isCheckable());
  EXPECT_TRUE(item->isChecked());
  item->trigger();
  RunLoopThenQuit();
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(desktop.showNames);
  item->trigger();
  RunLoopThenQuit();
  EXPECT_TRUE(item->isChecked());
  EXPECT_TRUE(desktop.showNames);
}

TEST_F(QtTest, PopupOnRightReleaseOnlyWhileALineIsSelected) {
  QWidget* viewport = ListingView()->viewport();
  // Ten lines with none selected; a right click on row 7 then neither opens the pop-up nor selects
  // anything.
  FillListing(10, -1);
  QTest::mouseClick(viewport, Qt::RightButton, {}, RowCentre(7));
  RunLoopThenQuit();
  EXPECT_FALSE(PopupMenuWidget()->isVisible());
  EXPECT_EQ(ListingSelected(), -1);

  ListingSelect(2);
  // The selection is set in the program's listing first, then pushed to the view. The right click
  // at row 7 opens the pop-up without moving the selection away from row 2.
  PushListingToView();
  QTest::mouseClick(viewport, Qt::RightButton, {}, RowCentre(7));
  RunLoopThenQuit();
  EXPECT_TRUE(PopupMenuWidget()->isVisible());
  EXPECT_EQ(ListingSelected(), 2);
  EXPECT_EQ(ViewSelectedRow(), 2);
  // Hidden so that the open pop-up does not carry into later tests.
  PopupMenuWidget()->hide();
}

TEST_F(QtTest, LeftClickSelectsTheLineForTheProgram) {
  FillListing(10, 9);
  QTest::mouseClick(ListingView()->viewport(), Qt::LeftButton, {}, RowCentre(4));
  EXPECT_EQ(ListingSelected(), 4);
}

// The blank area below the last line is no line: a click there, or a double click, keeps the
// selection that the pop-up menu and Comment act on.
TEST_F(QtTest, ClickBelowTheLastLineKeepsTheSelection) {
  FillListing(3, 1);
  QWidget* viewport = ListingView()->viewport();
  // A point three row pitches below the centre of the last row. For example, rows 16 pixels apart
  // with row 2 centred at y 40 give y 88.
  const QPoint blank(RowCentre(2).x(), RowCentre(2).y() + 3 * (RowCentre(2).y() - RowCentre(1).y()));
  // Ensures the point really lies outside every row, otherwise the test would prove nothing.
  ASSERT_FALSE(ListingView()->indexAt(blank).isValid());
  QTest::mouseClick(viewport, Qt::LeftButton, {}, blank);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, blank);
  EXPECT_EQ(ListingSelected(), 1);
  EXPECT_EQ(ViewSelectedRow(), 1);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(2));
  EXPECT_EQ(ListingSelected(), 2);
}

TEST_F(QtTest, CloseBoxAsksInsteadOfClosing) {
  // close() returns false because the window refuses the close; the program receives it as a
  // queued CloseRequest event instead.
  EXPECT_FALSE(MainWindowWidget()->close());
  EXPECT_TRUE(MainWindowWidget()->isVisible());
  EXPECT_EQ(WaitEvent().kind, EventKind::CloseRequest);
}

}  // namespace

namespace {

// A line's tip is what the list's model gives the view for a tooltip; a line without one, and
// every line once the listing is cleared, gives the view nothing to show.
TEST_F(QtTest, LinesShowTheirTipsUntilTheListingIsCleared) {
  FillListing(3, -1);
  ListingSetTips([](int index) { return index == 1 ? std::string("$0001: code, the start") : ""; });
  const QAbstractItemModel* model = ListingView()->model();
  EXPECT_EQ(model->data(model->index(1, 0), Qt::ToolTipRole).toString(), "$0001: code, the start");
  EXPECT_FALSE(model->data(model->index(0, 0), Qt::ToolTipRole).isValid());
  ListingClear();
  FillListing(3, -1);
  EXPECT_FALSE(model->data(model->index(1, 0), Qt::ToolTipRole).isValid());
}

}  // namespace
