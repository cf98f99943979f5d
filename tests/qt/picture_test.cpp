// A run of lines selected with Shift, the colours of the lines and the memory map beside the
// list, on the real widgets.
#include <QColor>
#include <QMouseEvent>

#include "engine/memory_image.h"
#include "qt_fixture.h"
#include "workspace/desktop.h"
#include "workspace/workspace.h"

namespace {

class PictureTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    ClearMarks(session);
  }

  void TearDown() override {
    ClearMarks(session);
    UnpictureWindow();
  }

  static QVariant Background(int row) {
    return ListingView()->model()->index(row, 0).data(Qt::BackgroundRole);
  }
};

TEST_F(PictureTest, ShiftWithArrowsSelectsARunAndMarksTakeIt) {
  ListNops(10);
  ListingSelect(2);
  PushListingToView();
  Press(Qt::Key_Down, Qt::ShiftModifier);
  Press(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(ListingSelected(), 4);
  EXPECT_EQ(ListingSelectedLines().first, 2);
  EXPECT_EQ(ListingSelectedLines().last, 4);
  EXPECT_EQ(ListingView()->selectionModel()->selectedRows().size(), 3);

  Press(Qt::Key_B);
  RunLoopThenQuit();
  for (uint16_t address = 0; address < 10; ++address) {
    EXPECT_EQ(session.image.marks[address], address >= 2 && address <= 4 ? MarkByte : MarkCode)
        << address;
  }
  // A command that selects one line selects it alone on screen too.
  ListingSelect(7);
  PushListingToView();
  EXPECT_EQ(ListingView()->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(ListingSelectedLines().first, 7);
}

TEST_F(PictureTest, MapShowsOnceMarkedAndAClickSelectsTheLineOfItsAddress) {
  const int fullWidth = ListingView()->width();
  ListNops(0x100);
  QApplication::processEvents();
  EXPECT_TRUE(MemoryMapWidget()->isHidden());
  EXPECT_FALSE(Background(3).isValid());

  ListingSelectLines(0x10, 0x1F);
  MarkSelectedAsText(desktop);
  session.entries = {0x40};
  RebuildListing(desktop);
  PushListingToView();
  QApplication::processEvents();
  QWidget* map = MemoryMapWidget();
  ASSERT_TRUE(map->isVisible());
  EXPECT_EQ(ListingView()->width(), fullWidth - map->width());
  EXPECT_EQ(map->geometry().left(), ListingView()->geometry().right() + 1);
  EXPECT_FALSE(Background(3).isValid()) << "code has no colour";
  const QVariant marked = Background(0x10);
  ASSERT_TRUE(marked.isValid());
  EXPECT_NE(marked.value<QColor>(), Background(0x40).value<QColor>());
  EXPECT_EQ(marked.value<QColor>(), Background(0x1F).value<QColor>());

  // The map's rows run from $0000 at the top to $FFFF at the bottom: the middle is $8000 and
  // beyond, past the listing, whose last line is the nearest.
  QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(map->width() / 2, 0));
  RunLoopThenQuit();
  EXPECT_EQ(ListingSelected(), 0);
  QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(map->width() / 2, map->height() / 2));
  RunLoopThenQuit();
  EXPECT_EQ(ListingSelected(), 0xFF);
}

}  // namespace
