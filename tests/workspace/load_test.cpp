/*
 * Checks how opening or dropping a file fills the 64 KiB memory image and records the load's
 * result (the whole file size) and end address. Memory starts filled with Untouched, and ImageWith
 * builds the image expected after a load, so each test compares memory byte for byte. Table-driven
 * cases cover sizes and start addresses at and past the edges of memory, and paths that cannot be
 * read at all. Open goes through the file requester and leaves the listing alone, while DropImage
 * takes the first of several newline-separated names and lists at once.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <thread>

#include "tests/workspace/workspace_fixture.h"

namespace {

// Fill value for memory no load wrote, so a stored byte is told apart from one left alone.
constexpr uint8_t Untouched = 0xEE;

using Bytes = std::array<uint8_t, 65536>;

// When count is zero, as for starts below 0 or at 65536, nothing is written and from is never used
// as an index.
Bytes ImageWith(const std::string& bytes, int32_t from, std::size_t count) {
  Bytes image;
  image.fill(Untouched);
  for (std::size_t index = 0; index < count; ++index) {
    image[from + index] = static_cast<uint8_t>(bytes[index]);
  }
  return image;
}

class LoadTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    // Filled after the base SetUp so that every byte a load stores shows up as a change.
    session.image.bytes.fill(Untouched);
  }

  // The scripted answer is the path the requester returns, and an empty answer acts as a cancel.
  void Open(const fs::path& path) {
    ScriptAnswer(path.string());
    OpenImage(desktop);
  }
};

struct LoadCase {
  const char* name;
  std::size_t size;
  int32_t start;
  std::size_t stored;     // bytes that land in memory, from start upward
  // Start plus the bytes stored, so it stays at start when nothing fits: "start_negative" ends at
  // -1.
  int32_t loadEnd;
  bool endOfMemory;
};

void PrintTo(const LoadCase& load, std::ostream* out) { *out << load.name; }

// Worked case "100_at_65500": 65536 - 65500 = 36 bytes fit, the end is 65536, and the message
// shows although the result stays 100.
const LoadCase LoadCases[] = {
    {"empty", 0, 0, 0, 0, false},
    {"empty_above_memory", 0, 65536, 0, 65536, false},  // nothing to store: no message
    {"small_high", 3, 0x8000, 3, 0x8003, false},
    {"65535_at_0", 65535, 0, 65535, 65535, false},
    // The byte stored at $FFFF ends the load with the message though it was the file's last.
    {"65535_at_1", 65535, 1, 65535, 65536, true},
    {"65536_at_0", 65536, 0, 65536, 65536, true},
    {"100_at_65500", 100, 65500, 36, 65536, true},
    {"start_above_memory", 10, 65536, 0, 65536, true},
    {"start_negative", 10, -1, 0, -1, true},
    {"start_most_negative", 10, INT32_MIN, 0, INT32_MIN, true},
};

class LoadTable : public LoadTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTable, StoresWhatFitsAndKeepsTheWholeSize) {
  const LoadCase& load = GetParam();
  const std::string bytes = PatternBytes(load.size);
  session.start = load.start;
  ShowLines({"0000 NOP"}, 0);

  Open(File("image.bin", bytes));

  // The result is the file's whole size, not the count stored.
  EXPECT_EQ(session.load.result, static_cast<int32_t>(load.size));
  EXPECT_EQ(session.load.end, load.loadEnd);
  EXPECT_TRUE(session.image.bytes == ImageWith(bytes, load.start, load.stored)) << "memory differs";
  EXPECT_EQ(Headless().messages,
            (load.endOfMemory ? Messages{{"Load file", "End of memory"}} : Messages{}));
  // Open only loads, so the listing shown before stays as it was.
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0000 NOP"}) << "Open must not list";
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadTable, ::testing::ValuesIn(LoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, OpenRequesterStartsInLastDirectoryWithAllFiles) {
  desktop.lastDirectory = "/roms/";
  Open(File("rom", std::string(1, '\0')));
  ASSERT_EQ(Headless().boxes.size(), 1u);
  const BoxRecord& box = Headless().boxes[0];
  EXPECT_EQ(box.kind, "open");
  EXPECT_EQ(box.title, "Please choose file to load");
  EXPECT_EQ(box.defaultPath, "/roms/");
  EXPECT_EQ(box.patterns, "All files (*.*)|*.*");
  EXPECT_EQ(box.patternIndex, 0);
  // The one-byte file gives a result of 1, showing the open went ahead after the requester.
  EXPECT_EQ(session.load.result, 1);
}

TEST_F(LoadTest, CancelledOpenChangesNothing) {
  Open(File("first.bin", "\x3E\x01"));
  // An empty answer cancels, so the earlier load's result, end and bytes must remain.
  ScriptAnswer("");
  OpenImage(desktop);
  EXPECT_EQ(session.load.result, 2);
  EXPECT_EQ(session.load.end, 2);
  EXPECT_TRUE(session.image.bytes == ImageWith("\x3E\x01", 0, 2));
  EXPECT_TRUE(Headless().messages.empty());
}

TEST_F(LoadTest, ShorterFileLeavesTheRestOfTheEarlierOneAndListsOnlyItself) {
  const std::string first = PatternBytes(10, 3);
  Open(File("ten.bin", first));
  Open(File("three.bin", std::string(3, '\0')));

  EXPECT_EQ(session.load.result, 3);
  Bytes expected = ImageWith(first, 0, 10);
  // The second load overwrites bytes 0 to 2 only, and bytes 3 to 9 keep the first file's pattern.
  std::fill_n(expected.begin(), 3, 0);
  EXPECT_TRUE(session.image.bytes == expected);

  // The listing covers only up to the new load's end, 3, not the bytes the earlier file left
  // behind.
  RebuildListing(desktop);
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"0000 NOP", "0001 NOP", "0002 NOP"}));
}

TEST_F(LoadTest, DropLoadsOnlyTheFirstNameAndListsAtOnce) {
  session.start = 0x0100;
  session.format = FormatBytesAsComments;
  const fs::path first = File("first.bin", "\x3E\x01");
  const fs::path second = File("second.bin", "\xC3\x00\x01");

  DropImage(desktop, first.string() + "\n" + second.string());

  EXPECT_EQ(session.load.result, 2);
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0100 LD A,$01 ; 3E 01 "});
  // The first file fills only $0100 and $0101, so a byte at $0102 could only come from the second
  // file.
  EXPECT_EQ(session.image.bytes[0x0102], Untouched) << "the second file was loaded too";
  EXPECT_TRUE(Headless().messages.empty());
}

TEST_F(LoadTest, MarksSetBeforeALoadDecideHowTheNewFileIsListed) {
  // A mark placed before the drop stays and decides the listing of the byte at $0001.
  session.image.marks[0x0001] = MarkByte;
  DropImage(desktop, File("new.bin", std::string("\x00\x41\x00", 3)).string());
  EXPECT_EQ(ListingLines(), (std::vector<std::string>{"0000 NOP", "0001 DEFB $41;A", "0002 NOP"}));
}

// A drop that reads nothing leaves memory and the earlier listing alone.
struct FailedLoad {
  const char* name;
  int32_t loadResult;
  std::string message;  // shown with the path behind it; "" for none
};

void PrintTo(const FailedLoad& load, std::ostream* out) { *out << load.name; }

class FailedLoadTable : public LoadTest, public ::testing::WithParamInterface<FailedLoad> {
 protected:
  // Any other name, including "unreadable", gets a file that exists but has every permission
  // removed.
  std::string PathFor(const std::string& name) {
    if (name == "folder") {
      fs::create_directory(folder / "roms");
      return (folder / "roms").string();
    }
    if (name == "missing") return (folder / "nothing.bin").string();
    if (name == "empty_name") return "";
    if (name == "unreachable") {
      fs::create_directory(folder / "closed");
      File("closed/rom.bin", "\x3E\x01");
      // With no permissions on the folder, even the file's open fails, though the file itself is
      // readable.
      fs::permissions(folder / "closed", fs::perms::none);
      return (folder / "closed" / "rom.bin").string();
    }
    if (name == "socket") return BoundSocket(folder / "socket");
    if (name == "fifo_without_writer") {
      mkfifo((folder / "image.fifo").c_str(), 0644);
      return (folder / "image.fifo").string();
    }
    const fs::path locked = File("locked.bin", "\x3E\x01");
    fs::permissions(locked, fs::perms::none);
    return locked.string();
  }

  void TearDown() override {
    // Gives the folder back its permissions so the fixture can remove it, and the error code keeps
    // this from throwing in cases that never made the folder.
    fs::permissions(folder / "closed", fs::perms::owner_all, fs::perm_options::add, ignored);
    LoadTest::TearDown();
  }

  static std::string BoundSocket(const fs::path& path) {
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address plus a copy of at most size - 1 characters keeps sun_path terminated.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing the socket leaves its file on disk, so the path names a socket nobody is accepting
    // on.
    close(listener);
    return path.string();
  }

  std::error_code ignored;
};

TEST_P(FailedLoadTable, KeepsMemoryAndListing) {
  const FailedLoad& load = GetParam();
  session.start = 0x4000;
  ShowLines({"0000 NOP;kept"}, 0);
  const std::string path = PathFor(load.name);
  {
    FileModesEnforced modes;
    // The valid second file shows that a failed first name does not lead to the next one being
    // loaded.
    DropImage(desktop, path + "\n" + File("other.bin", "\x3E\x01").string());
  }

  EXPECT_EQ(session.load.result, load.loadResult);
  EXPECT_EQ(session.load.end, session.start) << "a load that stores nothing leaves an empty range";
  EXPECT_EQ(Headless().messages,
            (load.message.empty() ? Messages{} : Messages{{"Load file", load.message + path}}));
  EXPECT_TRUE(std::all_of(session.image.bytes.begin(), session.image.bytes.end(),
                          [](uint8_t byte) { return byte == Untouched; }));
  EXPECT_EQ(ListingLines(), std::vector<std::string>{"0000 NOP;kept"});
}

const FailedLoad FailedLoads[] = {
    {"folder", LoadFolder, ""},
    {"missing", LoadNone, ""},
    {"empty_name", LoadNone, ""},
    {"unreadable", LoadNone, "Open error:"},
    {"unreachable", LoadNone, "Open error:"},
    {"socket", LoadNone, "Open error:"},
    // Given up after a short wait: a pipe without a writer must not hold the window.
    {"fifo_without_writer", LoadNone, "Read timeout:"},
};

INSTANTIATE_TEST_SUITE_P(Names, FailedLoadTable, ::testing::ValuesIn(FailedLoads),
                         [](const auto& info) { return std::string(info.param.name); });

// A pipe is read to its end, and a device that never ends up to the end of memory.
TEST_F(LoadTest, PipesAndDevicesAreReadUpToTheEndOfMemory) {
  const fs::path fifo = folder / "image.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::thread writer([&fifo] {
    // Opened once the program reads, as a shell's pipe would be.
    for (int attempt = 0; attempt < 500; ++attempt) {
      // A non-blocking write-only open of a FIFO fails until a reader has it open, so this retries
      // every 10 ms, up to 500 times, until the load opens its end.
      const int descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (descriptor >= 0) {
        EXPECT_EQ(write(descriptor, "\x3E\x01", 2), 2);
        close(descriptor);
        return;
      }
      usleep(10000);
    }
  });
  Open(fifo);
  // Joined only after Open returns, because the load reads until the writer closes.
  writer.join();
  EXPECT_EQ(session.load.result, 2);
  EXPECT_TRUE(session.image.bytes == ImageWith("\x3E\x01", 0, 2));
  EXPECT_TRUE(Headless().messages.empty());

  session.start = 0xFF00;
  // /dev/zero never ends, so from $FF00 exactly $10000 - $FF00 = 256 zero bytes are stored before
  // the end of memory stops the read.
  Open("/dev/zero");
  EXPECT_EQ(session.load.end, 0x10000);
  EXPECT_TRUE(std::all_of(session.image.bytes.begin() + 0xFF00, session.image.bytes.end(),
                          [](uint8_t byte) { return byte == 0; }));
  // The byte just below the start shows the load began at $FF00 and wrote nothing lower.
  EXPECT_EQ(session.image.bytes[0xFEFF], Untouched);
  EXPECT_EQ(Headless().messages, (Messages{{"Load file", "End of memory"}}));
}

}  // namespace
