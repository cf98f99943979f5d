// File access, the same for every platform: reading the start of a file, pipe or device, and
// replacing a file with the listing as editors replace files.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "platform/platform.h"
#include "platform/sha256.h"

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

// Reads until count bytes are in or the source ends, growing bytes as they come from a first
// room of firstRoom: a small file costs what it holds, not the most it could hold. False on an
// error. A pipe opened without waiting reports a silent writer as EAGAIN; with quietLimitMs the
// wait is done here, so that a pipe without a writer cannot hold the program.
bool ReadUpTo(int descriptor, std::vector<uint8_t>& bytes, std::size_t count,
              std::size_t firstRoom, int quietLimitMs, bool& timedOut) {
  std::size_t total = 0;
  bytes.resize(std::min(count, std::max<std::size_t>(firstRoom, 1)));
  while (total < count) {
    if (total == bytes.size()) bytes.resize(std::min(count, 2 * bytes.size()));
    if (quietLimitMs != WaitWithoutLimit && !AwaitInput(descriptor, quietLimitMs)) {
      timedOut = true;
      break;
    }
    const ssize_t got = read(descriptor, bytes.data() + total, bytes.size() - total);
    if (got == 0) break;
    if (got > 0) {
      total += static_cast<std::size_t>(got);
    } else if (errno != EINTR && errno != EAGAIN) {
      return false;
    }
  }
  bytes.resize(total);
  return true;
}

// The rest of a regular file behind what was kept, into the digest; the count of its bytes.
std::optional<uint64_t> DigestRest(int descriptor, Sha256& digest) {
  std::vector<uint8_t> piece(1 << 16);
  uint64_t total = 0;
  for (;;) {
    const ssize_t got = read(descriptor, piece.data(), piece.size());
    if (got == 0) return total;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    digest.Add(piece.data(), static_cast<std::size_t>(got));
    total += static_cast<uint64_t>(got);
  }
}

// Where a digest is asked for, it covers every byte read: a regular file is read to its end,
// and its size is then what the reads gave.
FileStart ReadOpened(int descriptor, std::size_t maxBytes, int quietLimitMs, ReadDigest digest,
                     FileStart start) {
  // One byte more than asked for tells whether a stream had more.
  const std::size_t wanted = start.stream ? maxBytes + 1 : maxBytes;
  constexpr std::size_t StreamFirstRoom = 1 << 16;
  const std::size_t firstRoom = start.stream ? StreamFirstRoom : start.size + 1;
  bool timedOut = false;
  const bool finished =
      ReadUpTo(descriptor, start.bytes, wanted, firstRoom, quietLimitMs, timedOut);
  Sha256 sha256;
  std::optional<uint64_t> rest = 0;
  if (finished && !timedOut && digest == ReadDigest::Sha256) {
    sha256.Add(start.bytes.data(), start.bytes.size());
    if (!start.stream) rest = DigestRest(descriptor, sha256);
  }
  const int error = errno;
  close(descriptor);
  if (!finished || !rest) return Failure(ReadOutcome::Failed, error);
  if (timedOut) return Failure(ReadOutcome::TimedOut, 0);
  if (start.stream || digest == ReadDigest::Sha256) start.size = start.bytes.size() + *rest;
  if (digest == ReadDigest::Sha256) start.sha256 = sha256.HexDigest();
  if (start.bytes.size() > maxBytes) start.bytes.resize(maxBytes);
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

// The descriptor that /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N
// names, -1 for any other path. Each is a link to what the descriptor has open, and a file
// that the shell opened for it must not be replaced: the output before and after this
// program's would be lost, and a pipe has no name to replace.
int DescriptorNamed(std::string_view path) {
  constexpr std::array<std::pair<std::string_view, int>, 3> Standard = {
      {{"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}}};
  for (const auto& [name, descriptor] : Standard) {
    if (path == name) return descriptor;
  }
  for (std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(folder)) continue;
    const std::string_view digits = path.substr(folder.size());
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return -1;
    }
    return std::stoi(std::string(digits));
  }
  return -1;
}

// The path with every symbolic link followed, up to the first name that is no link (or does
// not exist yet) or that names an open descriptor; false when the links go round.
bool FollowLinks(std::string& path) {
  for (int depth = 0; depth < 40; ++depth) {
    if (DescriptorNamed(path) >= 0) return true;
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

// A copy of the open descriptor, so that finishing closes the copy alone; the writes go where
// the descriptor stands, at its end where it was opened for appending.
WriteOutcome BeginWritingThrough(FileReplacement& replacement, int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) return Refuse(replacement, WriteOutcome::CreateError, errno);
  if ((flags & O_ACCMODE) == O_RDONLY) {
    return Refuse(replacement, WriteOutcome::NotWritable, EBADF);
  }
  const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return Refuse(replacement, WriteOutcome::CreateError, errno);
  replacement.method = ReplaceMethod::Through;
  replacement.descriptor = copy;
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

bool WriteAllAt(int descriptor, std::string_view bytes, off_t offset) {
  return lseek(descriptor, offset, SEEK_SET) == offset && WriteAll(descriptor, bytes);
}

// False, with EFBIG, when the file-size limit keeps the file from reaching size bytes.
bool WithinFileSizeLimit(std::size_t size) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      size <= limit.rlim_cur) {
    return true;
  }
  errno = EFBIG;
  return false;
}

// The outcome of a failure, its error number kept.
WriteOutcome Failed(FileReplacement& replacement, WriteOutcome outcome, int error) {
  replacement.error = error;
  return outcome;
}

// Written in place, the new content first takes the room it needs: its part behind the old
// content's end goes there, and where that fails (a full disk, the file-size limit) the file
// is cut back to its old length, as it was. Over the old content then, the writes need no room
// of their own; a failure there leaves the file cut short, which the outcome says.
WriteOutcome OverwriteInPlace(FileReplacement& replacement) {
  const int descriptor = replacement.descriptor;
  const std::string_view content = replacement.held;
  struct stat old;
  if (fstat(descriptor, &old) != 0 || !WithinFileSizeLimit(content.size())) {
    return Failed(replacement, WriteOutcome::WriteError, errno);
  }
  const std::size_t overwritten = std::min(content.size(), static_cast<std::size_t>(old.st_size));
  if (!WriteAllAt(descriptor, content.substr(overwritten), static_cast<off_t>(overwritten))) {
    const int error = errno;
    const bool restored = ftruncate(descriptor, old.st_size) == 0;
    return Failed(replacement, restored ? WriteOutcome::WriteError : WriteOutcome::CutShort, error);
  }
  if (!WriteAllAt(descriptor, content.substr(0, overwritten), 0) ||
      ftruncate(descriptor, static_cast<off_t>(content.size())) != 0) {
    return Failed(replacement, WriteOutcome::CutShort, errno);
  }
  return WriteOutcome::Written;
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

FileStart ReadFileStart(std::string_view path, std::size_t maxBytes, int quietLimitMs,
                        ReadDigest digest) {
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
    if (digest == ReadDigest::Sha256) start.sha256 = Sha256().HexDigest();
    start.outcome = ReadOutcome::Read;
    return start;
  }
  // Without a limit, opening a pipe waits for its writer as a Unix tool does; with one, the
  // open returns at once and the reads wait no longer than allowed.
  const int waitFlag = quietLimitMs != WaitWithoutLimit && start.stream ? O_NONBLOCK : 0;
  const int descriptor = open(name.c_str(), O_RDONLY | O_CLOEXEC | waitFlag);
  if (descriptor < 0) return Failure(errno);
  const int wait = start.stream ? quietLimitMs : WaitWithoutLimit;
  return ReadOpened(descriptor, maxBytes, wait, digest, std::move(start));
}

bool SameFile(std::string_view first, std::string_view second) {
  std::string one(first), other(second);
  struct stat oneStatus, otherStatus;
  const bool oneExists = stat(one.c_str(), &oneStatus) == 0;
  const bool otherExists = stat(other.c_str(), &otherStatus) == 0;
  if (oneExists || otherExists) {
    return oneExists && otherExists && S_ISREG(oneStatus.st_mode) &&
           oneStatus.st_dev == otherStatus.st_dev && oneStatus.st_ino == otherStatus.st_ino;
  }
  // Neither is made yet: a link leads to the name that would be made.
  if (!FollowLinks(one) || !FollowLinks(other)) return false;
  std::error_code error;
  const std::filesystem::path oneName = std::filesystem::weakly_canonical(one, error);
  if (error) return false;
  const std::filesystem::path otherName = std::filesystem::weakly_canonical(other, error);
  return !error && oneName == otherName;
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
  if (const int descriptor = DescriptorNamed(replacement.target); descriptor >= 0) {
    outcome = BeginWritingThrough(replacement, descriptor);
  } else if (stat(replacement.target.c_str(), &old) == 0) {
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
  if (replacement.method == ReplaceMethod::InPlace) {
    replacement.held += bytes;
    return true;
  }
  if (WriteAll(replacement.descriptor, bytes)) return true;
  replacement.error = errno;
  return false;
}

WriteOutcome FinishReplacing(FileReplacement& replacement) {
  if (replacement.method == ReplaceMethod::InPlace) {
    WriteOutcome outcome = WithEndingSignalsHeld([&] { return OverwriteInPlace(replacement); });
    if (!CloseReplacement(replacement) && outcome == WriteOutcome::Written) {
      outcome = Failed(replacement, WriteOutcome::CutShort, errno);
    }
    RestoreSignals();
    return outcome;
  }
  if (!KeepMode(replacement) || !CloseReplacement(replacement) || !PutInPlace(replacement)) {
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
