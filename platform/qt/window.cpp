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
#include <QShortcut>

#include <cstdlib>
#include <functional>
#include <map>
#include <string_view>

#include "platform/qt/qt_layer.h"

namespace {

constexpr Qt::WindowFlags FixedWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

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
  void resizeEvent(QResizeEvent*) override {
    FitListingInto(size());
    FitMemoryMapInto(size());
  }
};

QApplication* Application = nullptr;
QSize FixedSize;
MainWindow* Window = nullptr;
QMenu* CurrentMenu = nullptr;
QMenu* Popup = nullptr;
std::map<int, QAction*> Actions;

// A check mark changes only when the program sets it: Qt's own toggle on a click is undone, so
// a command dropped during a disassembly leaves the marks as they were. An item's keys trigger
// it as a click does, so a command given by key also waits in the queue.
QAction* AddCommand(QMenu* menu, int id, std::string_view text) {
  QAction* action = menu->addAction(Text(text));
  Actions[id] = action;
  QObject::connect(action, &QAction::triggered, action, [action, id] {
    if (action->isCheckable()) action->setChecked(!action->isChecked());
    QueueEvent({EventKind::MenuCommand, id, {}});
  });
  return action;
}

// As a menu opened from the keyboard on the desktop: its first item is ready for Return.
void ActivateFirstItem(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    menu->setActiveAction(action);
    return;
  }
}

// Opening a menu is no command: Qt does it at once, as it does for a click on the title.
void OpenFromKeyboard(QMenu* menu) {
  Window->menuBar()->setActiveAction(menu->menuAction());
  ActivateFirstItem(menu);
}

void OnKeys(const QKeySequence& keys, std::function<void()> action) {
  QObject::connect(new QShortcut(keys, Window), &QShortcut::activated, Window, std::move(action));
}

}  // namespace

QMainWindow* MainWindowWidget() { return Window; }
QMenu* PopupMenuWidget() { return Popup; }

QAction* MenuAction(int id) {
  const auto found = Actions.find(id);
  return found == Actions.end() ? nullptr : found->second;
}

// Qt ends the process when its window system cannot be reached. Where no display is named at
// all, the program says so itself instead; a platform chosen by name (offscreen, vnc) is Qt's.
namespace {

bool DisplayNamed() {
  const auto named = [](const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
  };
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  const std::string_view platform = chosen == nullptr ? "" : chosen;
  const bool windowSystem = platform.empty() || platform.starts_with("xcb") ||
                            platform.starts_with("wayland");
  return !windowSystem || named("DISPLAY") || named("WAYLAND_DISPLAY");
}

}  // namespace

bool StartGui(int& argc, char** argv) {
  if (!DisplayNamed()) return false;
  Application = new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  WatchKeyboard();
  WatchEndingSignals();
  DropQueuedEvents();
  return true;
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
  // The lines' tips show whether or not the window manager has made the window active.
  Window->setAttribute(Qt::WA_AlwaysShowToolTips);
  Window->setWindowFlags(FixedWindowFlags);
  Window->setWindowTitle(Text(title));
  Window->setCentralWidget(new ListingArea);
  FixedSize = QSize(innerWidth, innerHeight);
  Window->setFixedSize(FixedSize);
  const QRect desktop = screen->availableGeometry();
  Window->move(desktop.x() + (desktop.width() - innerWidth) / 2,
               desktop.y() + (desktop.height() - innerHeight) / 2);
  Window->show();
  return true;
}

// Down to half the fixed size, where a few lines still show.
void SetWindowResizable(bool resizable) {
  Window->setWindowFlags(resizable ? FixedWindowFlags | Qt::WindowMaximizeButtonHint
                                   : FixedWindowFlags);
  if (resizable) {
    Window->setMinimumSize(FixedSize / 2);
    Window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    Window->showNormal();
    Window->setFixedSize(FixedSize);
  }
  FillListingArea(resizable);
  // New flags hide the window: it comes back with the keyboard, as it was.
  Window->show();
  Window->activateWindow();
}

// Courier where it exists; the typewriter hint gets a fixed-pitch face where it does not.
bool SetListingFont(std::string_view face, int points) {
  QFont font(Text(face), points);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  ListingView()->setFont(font);
  return true;
}

// F10 opens the first menu, as on the desktop.
bool CreateMenuBar() {
  QMenuBar* bar = Window->menuBar();
  OnKeys(Qt::Key_F10, [bar] {
    if (!bar->actions().isEmpty()) OpenFromKeyboard(bar->actions().first()->menu());
  });
  return true;
}

// The title keeps its text: an "&" would show in it and in its text, so the keys that open the
// menu are a shortcut of their own.
void AddMenu(std::string_view title, std::string_view openKeys) {
  QMenu* menu = Window->menuBar()->addMenu(Text(title));
  CurrentMenu = menu;
  if (!openKeys.empty()) OnKeys(QKeySequence(Text(openKeys)), [menu] { OpenFromKeyboard(menu); });
}

void AddMenuItem(int id, std::string_view text, std::string_view keys) {
  AddCommand(CurrentMenu, id, text)->setShortcut(QKeySequence(Text(keys)));
}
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

// Below the line, so that the line it acts on stays in sight.
void ShowPopupMenuAtLine(int index) {
  Popup->popup(ListingLineOnScreen(index).bottomLeft() + QPoint(0, 1));
  ActivateFirstItem(Popup);
}
