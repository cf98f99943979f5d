// File access, the same for every platform: size query, reading the start of a file, and
// writing the listing to a file.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <system_error>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

fs::path PathOf(std::string_view path) {
  return fs::path(std::u8string(path.begin(), path.end()));
}

// A name beside the target, created exclusively so that no other file is overwritten.
std::FILE* CreateTemporaryBeside(const fs::path& target, fs::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target;
    temporary += ".save-" + std::to_string(attempt);
    if (std::FILE* file = std::fopen(temporary.c_str(), "wbx")) return file;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

}  // namespace

int32_t FileSizeQuery(std::string_view path) {
  if (path.empty()) return FileSizeMissing;
  std::error_code error;
  const fs::file_status status = fs::status(PathOf(path), error);
  if (error || !fs::exists(status)) return FileSizeMissing;
  if (fs::is_directory(status)) return FileSizeFolder;
  const std::uintmax_t size = fs::file_size(PathOf(path), error);
  if (error) return FileSizeMissing;
  return static_cast<int32_t>(std::min<std::uintmax_t>(size, std::numeric_limits<int32_t>::max()));
}

bool ReadFileStart(std::string_view path, std::size_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.clear();
  std::FILE* file = std::fopen(PathOf(path).c_str(), "rb");
  if (!file) return false;
  bytes.resize(maxBytes);
  bytes.resize(std::fread(bytes.data(), 1, maxBytes, file));
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return !failed;
}

WriteOutcome WriteFileWith(std::string_view path, const std::function<bool(std::FILE*)>& write) {
  const fs::path target = PathOf(path);
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (path.empty() || fs::is_directory(status)) return WriteOutcome::CreateError;
  // A device or a pipe is written through: a finished file renamed over it would put a plain
  // file where the device or the pipe was.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    std::FILE* device = std::fopen(target.c_str(), "wb");
    if (!device) return WriteOutcome::CreateError;
    const bool written = write(device);
    return std::fclose(device) == 0 && written ? WriteOutcome::Written : WriteOutcome::WriteError;
  }
  fs::path temporary;
  std::FILE* file = CreateTemporaryBeside(target, temporary);
  if (!file) return WriteOutcome::CreateError;
  const bool written = write(file);
  if (std::fclose(file) == 0 && written) {
    fs::rename(temporary, target, error);
    if (!error) return WriteOutcome::Written;
  }
  fs::remove(temporary, error);
  return WriteOutcome::WriteError;
}
