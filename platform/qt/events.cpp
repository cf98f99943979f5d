// Program events, the per-line poll and the Escape key.
//
// Menu commands, the right-button release on the list, drops and the close request wait in the
// layer's own queue until the shell's loop takes them. During a disassembly the poll serves Qt's
// events at most once per time slice, which keeps the window painted at almost no cost a line,
// and drops the program events that came in meanwhile.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <deque>

#include "platform/qt/qt_layer.h"

namespace {

constexpr qint64 PollSliceMs = 8;

std::deque<Event> Queue;
bool EscapeHeld = false;
QElapsedTimer SinceServed;

bool IsEscape(QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  return key->key() == Qt::Key_Escape && !key->isAutoRepeat();
}

// The loop tests Escape after every event it takes, so a key press on the window (auto-repeats
// included) must wake it even though the press is no program event: holding Escape ends the
// program. A press that a modal box or a pop-up menu takes acts only there; the loop wakes again
// only if the key is still held, and repeating, once the box has gone.
void WakeLoop() {
  if (QApplication::activeModalWidget() != nullptr) return;
  if (QApplication::activePopupWidget() != nullptr) return;
  if (Queue.empty() || Queue.back().kind != EventKind::Other) Queue.push_back({});
}

// Sees every event of the application, before any widget or modal box does. Escape is "down"
// from its press to its release; after a lost focus the release may never arrive here.
class KeyStateFilter final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (IsEscape(event)) EscapeHeld = true;
        WakeLoop();
        break;
      case QEvent::KeyRelease:
        if (IsEscape(event)) EscapeHeld = false;
        break;
      case QEvent::ApplicationDeactivate:
        EscapeHeld = false;
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace

void WatchKeyboard() {
  static KeyStateFilter filter;
  EscapeHeld = false;
  qApp->installEventFilter(&filter);
}

void QueueEvent(Event event) { Queue.push_back(std::move(event)); }
void DropQueuedEvents() { Queue.clear(); }

bool EscapeDown() { return EscapeHeld; }

void PollEvents() {
  if (SinceServed.isValid() && SinceServed.elapsed() < PollSliceMs) return;
  PushListingToView();
  QApplication::processEvents();
  DropQueuedEvents();
  SinceServed.start();
}

Event WaitEvent() {
  PushListingToView();
  while (Queue.empty()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  Event event = std::move(Queue.front());
  Queue.pop_front();
  return event;
}
