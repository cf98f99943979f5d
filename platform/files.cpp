// File access, the same for every platform: reading the start of a file, pipe or device, and
// replacing a file with the listing as editors replace files.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace {

// ---- Reading ---------------------------------------------------------------------------------

ReadOutcome ReadOutcomeOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ReadOutcome::Missing;
    case EACCES:
    case EPERM:
      return ReadOutcome::Refused;
    case ENXIO:  // a socket, or a device without its driver
      return ReadOutcome::NotAFile;
    default:
      return ReadOutcome::Failed;
  }
}

FileStart Failure(ReadOutcome outcome, int error) {
  FileStart start;
  start.outcome = outcome;
  start.error = error;
  return start;
}

FileStart Failure(int error) { return Failure(ReadOutcomeOf(error), error); }

// Waits until the descriptor has something to read or its writer has gone; false after
// quietLimitMs of silence.
bool AwaitInput(int descriptor, int quietLimitMs) {
  pollfd watch{descriptor, POLLIN, 0};
  int ready;
  do {
    ready = poll(&watch, 1, quietLimitMs);
  } while (ready < 0 && errno == EINTR);
  return ready != 0;
}

// Reads until count bytes are in or the source ends; the count read, or -1 on an error. A
// pipe opened without waiting reports a silent writer as EAGAIN; with quietLimitMs the wait is
// done here, so that a pipe without a writer cannot hold the program.
long ReadUpTo(int descriptor, uint8_t* into, std::size_t count, int quietLimitMs,
              bool& timedOut) {
  std::size_t total = 0;
  while (total < count) {
    if (quietLimitMs != WaitWithoutLimit && !AwaitInput(descriptor, quietLimitMs)) {
      timedOut = true;
      return static_cast<long>(total);
    }
    const ssize_t got = read(descriptor, into + total, count - total);
    if (got == 0) break;
    if (got > 0) {
      total += static_cast<std::size_t>(got);
    } else if (errno != EINTR && errno != EAGAIN) {
      return -1;
    }
  }
  return static_cast<long>(total);
}

FileStart ReadOpened(int descriptor, std::size_t maxBytes, int quietLimitMs, FileStart start) {
  // One byte more than asked for tells whether a stream had more. A regular file holds what its
  // size says: a buffer as large as the limit would cost zeroing 64 MiB for a small text.
  const std::size_t wanted =
      start.stream ? maxBytes + 1 : static_cast<std::size_t>(std::min<uint64_t>(maxBytes, start.size));
  start.bytes.resize(wanted);
  bool timedOut = false;
  const long got = ReadUpTo(descriptor, start.bytes.data(), wanted, quietLimitMs, timedOut);
  const int error = errno;
  close(descriptor);
  if (got < 0) return Failure(ReadOutcome::Failed, error);
  if (timedOut) return Failure(ReadOutcome::TimedOut, 0);
  if (start.stream) start.size = static_cast<uint64_t>(got);
  start.bytes.resize(std::min(static_cast<std::size_t>(got), maxBytes));
  start.outcome = ReadOutcome::Read;
  return start;
}

// ---- Replacing -------------------------------------------------------------------------------

// Signals that end the process while a temporary file exists: it is removed first. The path
// lives in static storage, since the handler may use nothing that allocates.
constexpr std::array<int, 4> EndingSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
std::array<struct sigaction, EndingSignals.size()> SavedEnding;
struct sigaction SavedFileSizeLimit;
char TemporaryForSignals[PATH_MAX + 16];
volatile sig_atomic_t TemporaryArmed = 0;

extern "C" void RemoveTemporaryAndEnd(int signal) {
  if (TemporaryArmed) unlink(TemporaryForSignals);
  TemporaryArmed = 0;
  for (std::size_t index = 0; index < EndingSignals.size(); ++index) {
    if (EndingSignals[index] == signal) sigaction(signal, &SavedEnding[index], nullptr);
  }
  raise(signal);  // delivered with the program's own disposition once this handler returns
}

void HandleUnlessIgnored(int signal, void (*handler)(int), struct sigaction& saved) {
  sigaction(signal, nullptr, &saved);
  // A signal that the program's starter chose to ignore stays ignored.
  if (saved.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void WatchSignals() {
  for (std::size_t index = 0; index < EndingSignals.size(); ++index) {
    HandleUnlessIgnored(EndingSignals[index], RemoveTemporaryAndEnd, SavedEnding[index]);
  }
  // Past the file-size limit a write then fails with EFBIG, which abandons the replacement.
  HandleUnlessIgnored(SIGXFSZ, SIG_IGN, SavedFileSizeLimit);
}

void RestoreSignals() {
  for (std::size_t index = 0; index < EndingSignals.size(); ++index) {
    sigaction(EndingSignals[index], &SavedEnding[index], nullptr);
  }
  sigaction(SIGXFSZ, &SavedFileSizeLimit, nullptr);
}

// Runs a step with the ending signals held back, so that the handler never sees a temporary
// file half made or half gone.
template <typename Step>
auto WithEndingSignalsHeld(Step step) {
  sigset_t held, saved;
  sigemptyset(&held);
  for (int signal : EndingSignals) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &saved);
  const auto result = step();
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  return result;
}

std::string DirectoryPart(const std::string& path) {
  const std::size_t separator = path.find_last_of('/');
  return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

// The path with every symbolic link followed, up to the first name that is no link (or does
// not exist yet); false when the links go round.
bool FollowLinks(std::string& path) {
  for (int depth = 0; depth < 40; ++depth) {
    std::array<char, PATH_MAX> link;
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return true;
    const std::string target(link.data(), static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : DirectoryPart(path) + target;
  }
  errno = ELOOP;
  return false;
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

WriteOutcome Refuse(FileReplacement& replacement, WriteOutcome outcome, int error) {
  replacement.error = error;
  if (replacement.descriptor >= 0) close(replacement.descriptor);
  replacement.descriptor = -1;
  return outcome;
}

// A temporary file beside the target, under a name of its own, so that no earlier one left by
// a killed process can stand in the way. It is armed for the signal handler at once.
bool CreateTemporary(FileReplacement& replacement) {
  const std::string pattern = replacement.target + ".save-XXXXXX";
  if (pattern.size() >= sizeof TemporaryForSignals) {
    errno = ENAMETOOLONG;
    return false;
  }
  return WithEndingSignalsHeld([&] {
    std::memcpy(TemporaryForSignals, pattern.c_str(), pattern.size() + 1);
    const int descriptor = mkostemp(TemporaryForSignals, O_CLOEXEC);
    if (descriptor < 0) return false;
    replacement.descriptor = descriptor;
    replacement.temporary = TemporaryForSignals;
    TemporaryArmed = 1;
    return true;
  });
}

void RemoveTemporary(FileReplacement& replacement) {
  WithEndingSignalsHeld([&] {
    TemporaryArmed = 0;
    return unlink(replacement.temporary.c_str());
  });
}

// The temporary file takes the old file's owner and group; false when the program may not give
// them, and the old file then has to be written in place to keep them.
bool TakeOwner(const FileReplacement& replacement, const struct stat& old) {
  if (old.st_uid == geteuid() && old.st_gid == getegid()) return true;
  return fchown(replacement.descriptor, old.st_uid, old.st_gid) == 0;
}

WriteOutcome BeginReplacingExisting(FileReplacement& replacement, const struct stat& old) {
  replacement.mode = old.st_mode & 07777;
  // Opening for writing asks the system itself whether the user may write the file.
  const int inPlace = open(replacement.target.c_str(), O_WRONLY | O_CLOEXEC);
  if (inPlace < 0) return Refuse(replacement, WriteOutcome::NotWritable, errno);
  if (!S_ISREG(old.st_mode)) {
    replacement.method = ReplaceMethod::Through;
    replacement.descriptor = inPlace;
    return WriteOutcome::Written;
  }
  if (old.st_nlink == 1 && CreateTemporary(replacement)) {
    if (TakeOwner(replacement, old)) {
      close(inPlace);
      return WriteOutcome::Written;
    }
    close(replacement.descriptor);
    RemoveTemporary(replacement);
  }
  replacement.method = ReplaceMethod::InPlace;
  replacement.descriptor = inPlace;
  return WriteOutcome::Written;
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Written in place, the old content goes at the first write, or at the end when there is none.
bool EmptyInPlace(FileReplacement& replacement) {
  if (replacement.method != ReplaceMethod::InPlace || replacement.emptied) return true;
  replacement.emptied = true;
  return ftruncate(replacement.descriptor, 0) == 0;
}

bool CloseReplacement(FileReplacement& replacement) {
  const int descriptor = replacement.descriptor;
  replacement.descriptor = -1;
  return close(descriptor) == 0;
}

// The new file gets the old one's mode, or a new file's mode, only once it is complete.
bool KeepMode(const FileReplacement& replacement) {
  return replacement.method != ReplaceMethod::Temporary ||
         fchmod(replacement.descriptor, replacement.mode) == 0;
}

bool PutInPlace(FileReplacement& replacement) {
  if (replacement.method != ReplaceMethod::Temporary) return true;
  return WithEndingSignalsHeld([&] {
    if (rename(replacement.temporary.c_str(), replacement.target.c_str()) != 0) return false;
    TemporaryArmed = 0;
    return true;
  });
}

}  // namespace

FileStart ReadFileStart(std::string_view path, std::size_t maxBytes, int quietLimitMs) {
  if (path.empty()) return Failure(ReadOutcome::Missing, ENOENT);
  const std::string name(path);
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return Failure(errno);
  if (S_ISDIR(status.st_mode)) return Failure(ReadOutcome::Folder, EISDIR);
  FileStart start;
  start.stream = !S_ISREG(status.st_mode);
  if (start.stream && !S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode) &&
      !S_ISBLK(status.st_mode)) {
    return Failure(ReadOutcome::NotAFile, 0);
  }
  start.size = start.stream ? 0 : static_cast<uint64_t>(status.st_size);
  if (!start.stream && start.size == 0) {
    start.outcome = ReadOutcome::Read;
    return start;
  }
  // Without a limit, opening a pipe waits for its writer as a Unix tool does; with one, the
  // open returns at once and the reads wait no longer than allowed.
  const int waitFlag = quietLimitMs != WaitWithoutLimit && start.stream ? O_NONBLOCK : 0;
  const int descriptor = open(name.c_str(), O_RDONLY | O_CLOEXEC | waitFlag);
  if (descriptor < 0) return Failure(errno);
  const int wait = start.stream ? quietLimitMs : WaitWithoutLimit;
  return ReadOpened(descriptor, maxBytes, wait, std::move(start));
}

bool SameRegularFile(std::string_view first, std::string_view second) {
  struct stat one, other;
  if (stat(std::string(first).c_str(), &one) != 0) return false;
  if (stat(std::string(second).c_str(), &other) != 0) return false;
  return S_ISREG(one.st_mode) && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

std::string ErrorText(int error) {
  std::string text = std::strerror(error);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

WriteOutcome BeginReplacing(std::string_view path, FileReplacement& replacement) {
  replacement = FileReplacement{};
  if (path.empty()) return Refuse(replacement, WriteOutcome::CreateError, ENOENT);
  replacement.target = path;
  if (!FollowLinks(replacement.target)) {
    return Refuse(replacement, WriteOutcome::CreateError, errno);
  }
  WatchSignals();
  struct stat old;
  WriteOutcome outcome;
  if (stat(replacement.target.c_str(), &old) == 0) {
    outcome = S_ISDIR(old.st_mode) ? Refuse(replacement, WriteOutcome::CreateError, EISDIR)
                                   : BeginReplacingExisting(replacement, old);
  } else if (errno != ENOENT) {
    outcome = Refuse(replacement, WriteOutcome::CreateError, errno);
  } else {
    replacement.mode = NewFileMode();
    outcome = CreateTemporary(replacement) ? WriteOutcome::Written
                                           : Refuse(replacement, WriteOutcome::CreateError, errno);
  }
  if (outcome != WriteOutcome::Written) RestoreSignals();
  return outcome;
}

bool WriteReplacement(FileReplacement& replacement, std::string_view bytes) {
  if (EmptyInPlace(replacement) && WriteAll(replacement.descriptor, bytes)) return true;
  replacement.error = errno;
  return false;
}

WriteOutcome FinishReplacing(FileReplacement& replacement) {
  if (!EmptyInPlace(replacement) || !KeepMode(replacement) || !CloseReplacement(replacement) ||
      !PutInPlace(replacement)) {
    replacement.error = errno;
    AbandonReplacing(replacement);
    return WriteOutcome::WriteError;
  }
  RestoreSignals();
  return WriteOutcome::Written;
}

void AbandonReplacing(FileReplacement& replacement) {
  if (replacement.descriptor >= 0) CloseReplacement(replacement);
  if (replacement.method == ReplaceMethod::Temporary) RemoveTemporary(replacement);
  RestoreSignals();
}

WriteOutcome ReplaceFileWith(std::string_view path,
                             const std::function<bool(const ByteWriter& write)>& write, int& error) {
  FileReplacement replacement;
  WriteOutcome outcome = BeginReplacing(path, replacement);
  if (outcome == WriteOutcome::Written) {
    const ByteWriter writer = [&replacement](std::string_view bytes) {
      return WriteReplacement(replacement, bytes);
    };
    if (write(writer)) {
      outcome = FinishReplacing(replacement);
    } else {
      AbandonReplacing(replacement);
      outcome = WriteOutcome::WriteError;
    }
  }
  error = replacement.error;
  return outcome;
}
