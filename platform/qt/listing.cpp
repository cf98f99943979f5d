// The listing on screen: the lines live in a LineStore, and a list model shows them in a
// QListView. Appending and selecting only change the store and the selected index; the view
// learns of new lines and of the selection when the window is next served, so a run of tens of
// thousands of lines costs the view one update per time slice instead of one per line.
#include <QAbstractListModel>
#include <QColor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/line_store.h"
#include "platform/qt/qt_layer.h"

namespace {

LineStore Lines;
int Selected = -1;
int Anchor = -1;  // the other end of the selected run; Selected itself for one line
bool RunChanged = false;  // the program selected a run of lines that the view does not show yet
LineTips Tips;
std::vector<LineKind> Kinds;
bool CentreSelected = false;  // the next push scrolls the selected line to the middle

// Light shades behind the text, so that the selection's own colours still stand out; code has
// none.
QVariant KindBackground(LineKind kind) {
  switch (kind) {
    case LineKind::Data: return QColor(0xDD, 0xEE, 0xFF);
    case LineKind::Text: return QColor(0xDD, 0xF5, 0xDD);
    case LineKind::UserMark: return QColor(0xFF, 0xF0, 0xC8);
    case LineKind::EntryPoint: return QColor(0xFF, 0xDD, 0xDD);
    case LineKind::Code: break;
  }
  return {};
}

QVariant KindForeground(LineKind kind) {
  return kind == LineKind::EntryPoint ? QVariant(QColor(0x99, 0x00, 0x00)) : QVariant();
}

// Far more than the list shows across, and little enough to lay out at once: a line of
// megabytes (a long comment) would stop the window for seconds each time it is painted.
constexpr std::size_t ShownLineBytes = 4000;

bool ContinuesCharacter(char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; }

// The line as the list shows it: one longer than ShownLineBytes cut at the start of a
// character and ended by an ellipsis. The store keeps the whole line for Save and Find.
QString ShownText(std::string_view line) {
  if (line.size() <= ShownLineBytes) {
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
  }
  std::size_t cut = ShownLineBytes;
  // A character has at most three bytes behind its first; bytes that are not UTF-8 stop there.
  for (int back = 0; back < 3 && ContinuesCharacter(line[cut]); ++back) --cut;
  return QString::fromUtf8(line.data(), static_cast<qsizetype>(cut)) + QChar(0x2026);
}

class ListingModel final : public QAbstractListModel {
 public:
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : shownRows_;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return ShownText(Lines.Line(index.row()));
    if (role == Qt::BackgroundRole) return KindBackground(ListingKind(index.row()));
    if (role == Qt::ForegroundRole) return KindForeground(ListingKind(index.row()));
    if (role != Qt::ToolTipRole) return {};
    const std::string tip = ListingTip(index.row());
    if (tip.empty()) return {};
    return QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size()));
  }

  void ShowRowsUpTo(int count) {
    if (count <= shownRows_) return;
    beginInsertRows(QModelIndex(), shownRows_, count - 1);
    shownRows_ = count;
    endInsertRows();
  }

  void ShowNoRows() {
    beginResetModel();
    shownRows_ = 0;
    endResetModel();
  }

  void RowChanged(int row) {
    if (row < shownRows_) emit dataChanged(index(row), index(row));
  }

  void AllRowsChanged() {
    if (shownRows_ > 0) emit dataChanged(index(0), index(shownRows_ - 1));
  }

 private:
  int shownRows_ = 0;
};

bool AsksForPopup(const QKeyEvent* event) {
  if (event->isAutoRepeat()) return false;
  return event->key() == Qt::Key_Menu ||
         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
}

// The right button neither selects nor opens a menu of its own: its release becomes a program
// event, and the pop-up menu that may follow acts on the line selected before the click. The
// menu key and Shift+F10 ask for that menu in the same way.
class ListingWidget final : public QListView {
 public:
  explicit ListingWidget(QWidget* parent) : QListView(parent) {}

 protected:
  // A press on the blank area below the last line would clear the selection, and with it what
  // the pop-up menu and Comment act on, so it only takes the focus.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton) return;
    if (!indexAt(event->position().toPoint()).isValid()) return setFocus(Qt::MouseFocusReason);
    QListView::mousePressEvent(event);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (!AsksForPopup(event)) return QListView::keyPressEvent(event);
    QueueEvent({EventKind::ListMenuKey, -1, {}});
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::RightButton) return QListView::mouseReleaseEvent(event);
    QueueEvent({EventKind::ListRightButtonReleased, -1, {}});
  }

  void dragEnterEvent(QDragEnterEvent* event) override { AcceptFiles(event); }
  void dragMoveEvent(QDragMoveEvent* event) override { AcceptFiles(event); }

  void dropEvent(QDropEvent* event) override {
    if (!event->mimeData()->hasUrls()) return event->ignore();
    const QList<QUrl> urls = event->mimeData()->urls();
    std::string paths;
    for (qsizetype index = 0; index < urls.size(); ++index) {
      if (index > 0) paths += '\n';
      paths += LocalPath(urls[index]);
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    QueueEvent({EventKind::FilesDropped, -1, paths});
  }

 private:
  // The path's own bytes: a name that is not valid UTF-8 arrives percent-encoded in the URL and
  // would not survive a QString.
  static std::string LocalPath(const QUrl& url) {
    if (!url.isLocalFile()) return "";
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
  }

  static void AcceptFiles(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
};

ListingModel* Model = nullptr;
ListingWidget* View = nullptr;
QRect PlacedAt;
// A resizable window: the list fills its area but for the width of what stands at its right.
bool Filling = false;
int NarrowedBy = 0;

// The selected line is the current one, which Shift with an arrow key or a click moves while
// the other end of the run stays. The selection changes before the current line does, so both
// changes are taken.
void TakeViewSelection() {
  const QItemSelectionModel* selection = View->selectionModel();
  const QModelIndexList rows = selection->selectedRows();
  if (rows.isEmpty()) {
    Selected = Anchor = -1;
    return;
  }
  int first = rows.first().row(), last = first;
  for (const QModelIndex& row : rows) {
    first = std::min(first, row.row());
    last = std::max(last, row.row());
  }
  const QModelIndex current = selection->currentIndex();
  const bool currentAtAnEnd =
      current.isValid() && (current.row() == first || current.row() == last);
  Selected = currentAtAnEnd ? current.row() : last;
  Anchor = Selected == first ? last : first;
}

void FollowUserSelection() {
  QObject::connect(View->selectionModel(), &QItemSelectionModel::selectionChanged, View,
                   TakeViewSelection);
  QObject::connect(View->selectionModel(), &QItemSelectionModel::currentChanged, View,
                   TakeViewSelection);
  QObject::connect(View, &QAbstractItemView::activated, View,
                   [] { QueueEvent({EventKind::ListActivated, -1, {}}); });
}

}  // namespace

QListView* ListingView() { return View; }

void CreateListing(int x, int y, int width, int height) {
  QWidget* area = MainWindowWidget()->centralWidget();
  Model = new ListingModel;
  View = new ListingWidget(area);
  Model->setParent(View);
  View->setModel(Model);
  PlacedAt = QRect(x, y, width, height);
  FitListingInto(area->size());
  View->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  View->setSelectionMode(QAbstractItemView::ContiguousSelection);
  View->setEditTriggers(QAbstractItemView::NoEditTriggers);
  View->setUniformItemSizes(true);
  View->setContextMenuPolicy(Qt::PreventContextMenu);
  FollowUserSelection();
  View->show();
  PushListingToView();
}

void NarrowListingBy(int width) {
  PlacedAt.setWidth(PlacedAt.width() - width);
  NarrowedBy += width;
  FitListingInto(MainWindowWidget()->centralWidget()->size());
}

void FillListingArea(bool fill) {
  Filling = fill;
  const QSize area = MainWindowWidget()->centralWidget()->size();
  FitListingInto(area);
  FitMemoryMapInto(area);
}

bool ListingFillsArea() { return Filling; }

// The list keeps its place and size unless the menu bar leaves less room below it, as it does
// with larger fonts: then it ends at the window's bottom edge instead of running past it.
void FitListingInto(QSize area) {
  if (View == nullptr) return;
  if (Filling) return View->setGeometry(0, 0, area.width() - NarrowedBy, area.height());
  QRect placed = PlacedAt;
  placed.setBottom(std::min(placed.bottom(), area.height() - 1));
  View->setGeometry(placed);
}

void PushListingToView() {
  if (View == nullptr) return;
  Model->ShowRowsUpTo(Lines.Count());
  QItemSelectionModel* selection = View->selectionModel();
  const QModelIndex shown = selection->currentIndex();
  if (Selected < 0) {
    if (shown.isValid()) selection->clear();
  } else if (!shown.isValid() || shown.row() != Selected || !selection->isSelected(shown) ||
             CentreSelected || RunChanged) {
    // Taking the new selection changes Selected and Anchor on the way: keep what was asked.
    const int current = Selected, anchor = Anchor;
    const QModelIndex line = Model->index(current);
    selection->setCurrentIndex(line, QItemSelectionModel::ClearAndSelect);
    if (anchor != current) {
      selection->select(QItemSelection(Model->index(std::min(anchor, current)),
                                       Model->index(std::max(anchor, current))),
                        QItemSelectionModel::Select);
    }
    Selected = current;
    Anchor = anchor;
    View->scrollTo(line, CentreSelected ? QAbstractItemView::PositionAtCenter
                                        : QAbstractItemView::EnsureVisible);
  }
  CentreSelected = false;
  RunChanged = false;
}

QRect ListingLineOnScreen(int index) {
  PushListingToView();
  const QModelIndex line = Model->index(index);
  View->scrollTo(line);
  const QRect place = View->visualRect(line);
  return QRect(View->viewport()->mapToGlobal(place.topLeft()), place.size());
}

int ListingCount() { return Lines.Count(); }
std::string_view ListingLine(int index) { return Lines.Line(index); }
int ListingSelected() { return Selected; }

void ListingSelect(int index) {
  RunChanged = RunChanged || Anchor != Selected;
  Selected = Anchor = index;
  CentreSelected = false;
}

void ListingSelectCentred(int index) {
  RunChanged = RunChanged || Anchor != Selected;
  Selected = Anchor = index;
  CentreSelected = true;
}

LineRun ListingSelectedLines() {
  if (Selected < 0) return {};
  return {std::min(Anchor, Selected), std::max(Anchor, Selected)};
}

void ListingSelectLines(int anchor, int current) {
  Anchor = anchor;
  Selected = current;
  RunChanged = true;
}

void ListingSetKinds(std::vector<LineKind> kinds) {
  Kinds = std::move(kinds);
  if (Model != nullptr) Model->AllRowsChanged();
}

LineKind ListingKind(int index) {
  return static_cast<std::size_t>(index) < Kinds.size() ? Kinds[index] : LineKind::Code;
}

void ListingAppend(std::string_view text) { Lines.Append(text); }
char* ListingLineSpace(std::size_t room) { return Lines.Space(room); }
void ListingAppendWritten(std::size_t length) { Lines.AppendWritten(length); }

void ListingReplace(int index, std::string_view text) {
  Lines.Replace(index, text);
  if (Model != nullptr) Model->RowChanged(index);
}

// The view must never ask for a line the store no longer has, so it lets go of all rows now.
void ListingClear() {
  Lines.Clear();
  Selected = Anchor = -1;
  CentreSelected = false;
  RunChanged = false;
  Tips = {};
  Kinds.clear();
  if (Model != nullptr) Model->ShowNoRows();
}

void ListingSetTips(LineTips tips) { Tips = std::move(tips); }
std::string ListingTip(int index) { return Tips ? Tips(index) : ""; }

void AcceptDroppedFiles() {
  View->setAcceptDrops(true);
  View->viewport()->setAcceptDrops(true);
}
