// The application, the main window with its menu bar, the list's font and the pop-up menu.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QListView>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

#include <map>

#include "platform/qt/qt_layer.h"

namespace {

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The close box asks the program to end; the window stays until the program has left its loop.
class MainWindow final : public QMainWindow {
 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    QueueEvent({EventKind::CloseRequest, -1, {}});
  }
};

// The window's area below the menu bar, which holds the list.
class ListingArea final : public QWidget {
 protected:
  void resizeEvent(QResizeEvent*) override { FitListingInto(size()); }
};

QApplication* Application = nullptr;
MainWindow* Window = nullptr;
QMenu* CurrentMenu = nullptr;
QMenu* Popup = nullptr;
std::map<int, QAction*> Actions;

// A check mark changes only when the program sets it: Qt's own toggle on a click is undone, so
// a command dropped during a disassembly leaves the marks as they were.
void AddCommand(QMenu* menu, int id, std::string_view text) {
  QAction* action = menu->addAction(Text(text));
  Actions[id] = action;
  QObject::connect(action, &QAction::triggered, action, [action, id] {
    if (action->isCheckable()) action->setChecked(!action->isChecked());
    QueueEvent({EventKind::MenuCommand, id, {}});
  });
}

}  // namespace

QMainWindow* MainWindowWidget() { return Window; }
QMenu* PopupMenuWidget() { return Popup; }

QAction* MenuAction(int id) {
  const auto found = Actions.find(id);
  return found == Actions.end() ? nullptr : found->second;
}

void StartGui(int& argc, char** argv) {
  Application = new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  WatchKeyboard();
  DropQueuedEvents();
}

void StopGui() {
  delete Window;
  Window = nullptr;
  CurrentMenu = nullptr;
  Popup = nullptr;
  Actions.clear();
  delete Application;
  Application = nullptr;
}

std::string CurrentDirectory() { return QDir::toNativeSeparators(QDir::currentPath()).toStdString(); }

bool OpenMainWindow(std::string_view title, int innerWidth, int innerHeight) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return false;
  Window = new MainWindow;
  Window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint);
  Window->setWindowTitle(Text(title));
  Window->setCentralWidget(new ListingArea);
  Window->setFixedSize(innerWidth, innerHeight);
  const QRect desktop = screen->availableGeometry();
  Window->move(desktop.x() + (desktop.width() - innerWidth) / 2,
               desktop.y() + (desktop.height() - innerHeight) / 2);
  Window->show();
  return true;
}

// Courier where it exists; the typewriter hint gets a fixed-pitch face where it does not.
bool SetListingFont(std::string_view face, int points) {
  QFont font(Text(face), points);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  ListingView()->setFont(font);
  return true;
}

bool CreateMenuBar() { return Window->menuBar() != nullptr; }
void AddMenu(std::string_view title) { CurrentMenu = Window->menuBar()->addMenu(Text(title)); }
void AddMenuItem(int id, std::string_view text) { AddCommand(CurrentMenu, id, text); }
void AddMenuSeparator() { CurrentMenu->addSeparator(); }

// An item without the mark shows nothing, not an empty box.
void SetMenuCheck(int id, bool checked) {
  QAction* action = MenuAction(id);
  action->setCheckable(checked);
  action->setChecked(checked);
}

bool CreatePopupMenu() {
  Popup = new QMenu(Window);
  return true;
}

void AddPopupItem(int id, std::string_view text) { AddCommand(Popup, id, text); }

// One pixel up and to the left of the pointer, so that the pointer already rests on the menu.
void ShowPopupMenu() { Popup->popup(QCursor::pos() - QPoint(1, 1)); }
