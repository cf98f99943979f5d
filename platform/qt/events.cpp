// Program events, the per-line poll and the Escape key.
//
// Menu commands, the right-button release on the list, drops and the close request wait in the
// layer's own queue until the shell's loop takes them. During a disassembly the poll serves Qt's
// events at most once per time slice, which keeps the window painted at almost no cost a line,
// and drops the program events that came in meanwhile.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <deque>

#include "platform/qt/qt_layer.h"

namespace {

constexpr qint64 PollSliceMs = 8;

std::deque<Event> Queue;
bool EscapeHeld = false;
QElapsedTimer SinceServed;

// SIGTERM and SIGHUP: the handler only sets the flag and writes a byte into the pipe, whose
// reading end wakes the event loop; the loop does the rest. One wake is all the program needs
// to end, so the pipe is never read: its notifier is switched off once it has fired.
volatile std::sig_atomic_t EndAsked = 0;
int WakePipe[2];

extern "C" void AskToEnd(int) {
  EndAsked = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(WakePipe[1], &byte, 1);
}

Event EventOf(EventKind kind) {
  Event event;
  event.kind = kind;
  return event;
}

// A box or menu that is open once the program is asked to end is closed as Cancel closes it,
// and so is any that the command puts up after it: the command ends, and the loop leaves.
constexpr int ClosingIntervalMs = 20;

void CloseBoxes() {
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
}

void EndWhenAsked(QSocketNotifier* notifier) {
  notifier->setEnabled(false);
  auto* closing = new QTimer(qApp);
  QObject::connect(closing, &QTimer::timeout, CloseBoxes);
  closing->start(ClosingIntervalMs);
  CloseBoxes();
}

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

void WatchEndingSignals() {
  if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(WakePipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier] { EndWhenAsked(notifier); });
  struct sigaction action {};
  action.sa_handler = AskToEnd;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void QueueEvent(Event event) { Queue.push_back(std::move(event)); }
void DropQueuedEvents() { Queue.clear(); }

bool EscapeDown() { return EscapeHeld || EndAsked != 0; }

void PollEvents() {
  if (SinceServed.isValid() && SinceServed.elapsed() < PollSliceMs) return;
  PushListingToView();
  QApplication::processEvents();
  DropQueuedEvents();
  SinceServed.start();
}

Event WaitEvent(int timeLimitMs) {
  PushListingToView();
  bool timeUp = false;
  QTimer limit;
  QObject::connect(&limit, &QTimer::timeout, [&timeUp] { timeUp = true; });
  if (timeLimitMs != NoTimeLimit) limit.start(timeLimitMs);
  while (Queue.empty() && !timeUp && EndAsked == 0) {
    QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (EndAsked != 0) return EventOf(EventKind::Terminate);
  if (Queue.empty()) return EventOf(EventKind::TimeUp);
  Event event = std::move(Queue.front());
  Queue.pop_front();
  return event;
}
