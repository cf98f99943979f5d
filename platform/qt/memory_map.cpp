// The memory map: a strip beside the list with one pixel row for each span of addresses, from
// $0000 at the top to $FFFF at the bottom, in the colour of the role most of its addresses
// have. A click becomes a program event with the address at the top of the row clicked.
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/memory_image.h"
#include "platform/qt/qt_layer.h"

namespace {

// RoleOfRow indexes its tally by each role's integer value, so this must be larger than every
// MapRole value; the five roles in RoleColour use up all of it.
constexpr int RoleCount = 5;

QColor RoleColour(MapRole role) {
  switch (role) {
    case MapRole::NotLoaded: return QColor(0xE0, 0xE0, 0xE0);
    case MapRole::Code: return QColor(0x70, 0x70, 0x70);
    case MapRole::Data: return QColor(0x40, 0x80, 0xE0);
    case MapRole::Text: return QColor(0x30, 0xA0, 0x30);
    case MapRole::UserMark: return QColor(0xF0, 0xA0, 0x00);
  }
  return {};
}

class MemoryMap final : public QWidget {
 public:
  explicit MemoryMap(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Memory $0000-$FFFF: click to go there"));
  }

  // Takes the roles by value and only schedules a repaint, so colours are worked out again at the
  // next paint.
  void Show(std::vector<MapRole> roles) {
    roles_ = std::move(roles);
    update();
  }

 protected:
  // Every pixel row is recounted on each paint, one role lookup for each address the row covers.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    for (int row = 0; row < height(); ++row) {
      painter.fillRect(0, row, width(), 1, RoleColour(RoleOfRow(row)));
    }
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // A release after dragging off the strip can lie above or below it, so the row is clamped into
    // the strip.
    const int row = std::clamp(static_cast<int>(event->position().y()), 0, height() - 1);
    QueueEvent({EventKind::MapClicked, -1, {}, FirstAddressOfRow(row)});
  }

 private:
  // Scales the row linearly over the addresses, with a 64-bit product to avoid overflow. For
  // example, 65536 addresses over 460 rows puts row 1 at 142 and row 2 at 284. The max guards
  // against a zero height.
  int FirstAddressOfRow(int row) const {
    return static_cast<int>(static_cast<int64_t>(row) * MemorySize / std::max(1, height()));
  }

  MapRole RoleOfRow(int row) const {
    // An empty or wrong-sized role list, as before the first Show, paints the whole strip as not
    // loaded.
    if (roles_.size() != static_cast<std::size_t>(MemorySize)) return MapRole::NotLoaded;
    std::array<int, RoleCount> counts{};
    // When rows outnumber addresses, the next row can start at the same address, and the +1 keeps
    // one address per row. The last row ends at MemorySize.
    const int behind = std::max(FirstAddressOfRow(row + 1), FirstAddressOfRow(row) + 1);
    for (int address = FirstAddressOfRow(row); address < behind; ++address) {
      ++counts[static_cast<std::size_t>(roles_[address])];
    }
    // On a tie, max_element returns the first, so the role with the lower value wins.
    return static_cast<MapRole>(std::ranges::max_element(counts) - counts.begin());
  }

  std::vector<MapRole> roles_;
};

// QPointer turns null once the widget is destroyed, so later calls see null rather than a dangling
// pointer.
QPointer<MemoryMap> Map;
QRect CreatedAt;

}  // namespace

QWidget* MemoryMapWidget() { return Map; }

void CreateMemoryMap(int x, int y, int width, int height) {
  // Needs the main window already open. The strip stays hidden until ShowMemoryMap is called.
  Map = new MemoryMap(MainWindowWidget()->centralWidget());
  CreatedAt = QRect(x, y, width, height);
  Map->setGeometry(CreatedAt);
  Map->hide();
}

void FitMemoryMapInto(QSize area) {
  if (Map == nullptr) return;
  // A window that does not fill its area puts the strip back where it was created.
  if (!ListingFillsArea()) return Map->setGeometry(CreatedAt);
  Map->setGeometry(area.width() - CreatedAt.width(), 0, CreatedAt.width(), area.height());
}

void ShowMemoryMap(std::vector<MapRole> roles) {
  Map->Show(std::move(roles));
  // Only the first show narrows the listing to make room. Later calls just repaint.
  if (!Map->isHidden()) return;
  NarrowListingBy(Map->width());
  Map->show();
}
