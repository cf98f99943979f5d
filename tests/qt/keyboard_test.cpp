#include <QInputDialog>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include "engine/memory_image.h"
#include "qt_fixture.h"
#include "workspace/desktop.h"
#include "workspace/workspace.h"

namespace {

// The keys reach the window only while it is the active one, as they do for the user.
class KeyboardTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    ClearMarks(session);
  }

  void TearDown() override {
    for (QMenu* menu : {PopupMenuWidget(), MenuAction(0)->menu()}) {
      if (menu != nullptr) menu->hide();
    }
    MainWindowWidget()->menuBar()->setActiveAction(nullptr);
    ClearMarks(session);
  }

  // A key press also wakes the loop with an event of no kind, which the loop passes over.
  static Event NextProgramEvent() {
    Event event = WaitEvent();
    while (event.kind == EventKind::Other) event = WaitEvent();
    return event;
  }

  // Acts on the box that the command queued by a key puts up, from inside the box's own loop.
  template <typename Box, typename Action>
  static void WhenBoxIsUp(Action action) {
    QTimer::singleShot(0, [action] {
      Box* box = qobject_cast<Box*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      action(box);
    });
  }

  static QMenu* OpenMenu() {
    if (QApplication::activePopupWidget() == nullptr) return nullptr;
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }
};

struct KeyCase {
  int key;
  Qt::KeyboardModifiers modifiers;
  int id;
};

// Every key arrives as the menu command of its item, through the same queue as a click.
TEST_F(KeyboardTest, ItemKeysGiveTheirMenuCommands) {
  const KeyCase cases[] = {
      {Qt::Key_O, Qt::ControlModifier, 0},          {Qt::Key_S, Qt::ControlModifier, 1},
      {Qt::Key_Semicolon, Qt::ControlModifier, 2},  {Qt::Key_F5, Qt::NoModifier, 3},
      {Qt::Key_Q, Qt::ControlModifier, 4},          {Qt::Key_G, Qt::ControlModifier, 100},
      {Qt::Key_F, Qt::ControlModifier, 101},        {Qt::Key_F3, Qt::NoModifier, 102},
      {Qt::Key_C, Qt::NoModifier, 103},             {Qt::Key_B, Qt::NoModifier, 104},
      {Qt::Key_W, Qt::NoModifier, 105},             {Qt::Key_E, Qt::ControlModifier, 110},
      {Qt::Key_T, Qt::ControlModifier, 120},        {Qt::Key_E, Qt::NoModifier, 121},
      {Qt::Key_Z, Qt::ControlModifier, 118},
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 119},
  };
  for (const KeyCase& test : cases) {
    Press(test.key, test.modifiers);
    const Event event = NextProgramEvent();
    EXPECT_EQ(event.kind, EventKind::MenuCommand) << "id " << test.id;
    EXPECT_EQ(event.menuId, test.id);
  }
}

struct OpenCase {
  int key;
  Qt::KeyboardModifiers modifiers;
  int menu;              // the index of the menu that opens
  int downs;             // presses of the Down key before Return
  int id;                // the command that Return then gives
};

TEST_F(KeyboardTest, MenuKeysOpenTheMenusReadyForTheArrowKeysAndReturn) {
  const OpenCase cases[] = {
      {Qt::Key_F, Qt::AltModifier, 0, 0, 0},
      {Qt::Key_O, Qt::AltModifier, 1, 0, 5},
      {Qt::Key_T, Qt::AltModifier, 2, 2, 102},
      {Qt::Key_T, Qt::AltModifier, 2, 3, 103},  // the Down key skips the separator
      {Qt::Key_F10, Qt::NoModifier, 0, 1, 1},
  };
  const QList<QAction*> titles = MainWindowWidget()->menuBar()->actions();
  for (const OpenCase& test : cases) {
    Press(test.key, test.modifiers);
    QMenu* menu = OpenMenu();
    ASSERT_NE(menu, nullptr) << "menu " << test.menu;
    EXPECT_EQ(menu, titles[test.menu]->menu());
    EXPECT_EQ(titles[test.menu]->text(), (QStringList{"File", "Option", "Tools"}[test.menu]));
    for (int down = 0; down < test.downs; ++down) QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    EXPECT_EQ(NextProgramEvent().menuId, test.id);
    EXPECT_EQ(OpenMenu(), nullptr);
  }
}

// The menu key and Shift+F10 open the pop-up menu under the selected line, scrolled into view
// first, and Return chooses its first item.
TEST_F(KeyboardTest, MenuKeyAndShiftF10OpenThePopupBelowTheSelectedLine) {
  const KeyCase cases[] = {{Qt::Key_Menu, Qt::NoModifier, 9}, {Qt::Key_F10, Qt::ShiftModifier, 9}};
  for (const KeyCase& test : cases) {
    FillListing(100, 5);
    ListingView()->scrollToBottom();
    Press(test.key, test.modifiers);
    RunLoopThenQuit();
    ASSERT_TRUE(PopupMenuWidget()->isVisible());
    const QRect line = ListingLineOnScreen(5);
    EXPECT_TRUE(ListingView()->viewport()->rect().contains(
        ListingView()->viewport()->mapFromGlobal(line.center())));
    EXPECT_EQ(PopupMenuWidget()->geometry().top(), line.bottom() + 1);
    EXPECT_EQ(PopupMenuWidget()->geometry().left(), line.left());
    QTest::keyClick(PopupMenuWidget(), Qt::Key_Return);
    EXPECT_EQ(NextProgramEvent().menuId, test.id);
  }

  ListingSelect(-1);
  PushListingToView();
  Press(Qt::Key_Menu);
  RunLoopThenQuit();
  EXPECT_FALSE(PopupMenuWidget()->isVisible()) << "no line selected: no pop-up";
}

// A line looked for is shown in the middle of the list, not at its edge.
TEST_F(KeyboardTest, GoToAddressAndFindShowTheLineInTheMiddle) {
  ListNops(1000);
  Press(Qt::Key_G, Qt::ControlModifier);
  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) {
    EXPECT_EQ(box->windowTitle(), "Go to address");
    EXPECT_EQ(box->labelText(), "Go to($-hex/dec):");
    EXPECT_EQ(box->textValue(), "$03E7");
    box->setTextValue("");
    // The letters of the mark keys are the box's own while it is up.
    QTest::keyClicks(box->findChild<QLineEdit*>(), "$bc");
    box->accept();
  });
  RunLoopThenQuit();
  EXPECT_EQ(ListingSelected(), 0xBC);
  EXPECT_EQ(ViewSelectedRow(), 0xBC);
  const int middle = ListingView()->viewport()->height() / 2;
  const QRect shown = ListingView()->visualRect(ListingView()->model()->index(0xBC, 0));
  EXPECT_LE(std::abs(shown.center().y() - middle), shown.height()) << shown.center().y();
  MenuAction(5)->trigger();
  EXPECT_EQ(NextProgramEvent().menuId, 5) << "no mark command was given";

  // The arrow keys go on from the line found.
  Press(Qt::Key_Down);
  EXPECT_EQ(ListingSelected(), 0xBD);

  Press(Qt::Key_F, Qt::ControlModifier);
  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) {
    EXPECT_EQ(box->windowTitle(), "Find");
    EXPECT_EQ(box->labelText(), "Find text:");
    box->setTextValue("0030 ");
    box->accept();
  });
  RunLoopThenQuit();
  EXPECT_EQ(ListingSelected(), 0x30);
  EXPECT_EQ(ViewSelectedRow(), 0x30);
}

TEST_F(KeyboardTest, NotFoundIsSaidInAMessageBox) {
  ListNops(10);
  desktop.lastFindText = "RET";
  Press(Qt::Key_F3);
  WhenBoxIsUp<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle(), "Find");
    EXPECT_EQ(box->text(), "Not found!");
    box->accept();
  });
  RunLoopThenQuit();
  EXPECT_EQ(ListingSelected(), 9);
}

TEST_F(KeyboardTest, MarkKeysAndClearMarksActOnTheSelectedLine) {
  ListNops(10);
  Press(Qt::Key_Up);  // $0008
  Press(Qt::Key_B);
  RunLoopThenQuit();
  Press(Qt::Key_Up);  // $0007
  Press(Qt::Key_W);
  RunLoopThenQuit();
  EXPECT_EQ(session.image.marks[8], MarkByte);
  EXPECT_EQ(session.image.marks[7], MarkWord);
  Press(Qt::Key_C);
  RunLoopThenQuit();
  EXPECT_EQ(session.image.marks[7], MarkCode);

  Press(Qt::Key_T, Qt::AltModifier);
  ASSERT_NE(OpenMenu(), nullptr);
  // From the first item down past Find, Find next and the three marks to "Clear marks".
  for (int press = 0; press < 6; ++press) QTest::keyClick(OpenMenu(), Qt::Key_Down);
  QTest::keyClick(OpenMenu(), Qt::Key_Return);
  WhenBoxIsUp<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->text(), "Forget every mark, entry point and call argument rule?");
    box->button(QMessageBox::Yes)->click();
  });
  RunLoopThenQuit();
  EXPECT_EQ(session.image.marks[8], MarkCode);
}

}  // namespace
