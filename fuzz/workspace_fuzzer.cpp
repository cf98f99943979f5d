// Fuzzes the desktop program's commands on real files, through the workspace and the headless
// platform: loading by Open and by drop (files of any size up to beyond 64 KiB, empty, missing
// or a folder; start addresses below 0 and past the end of memory), Disassemble with Escape
// pressed now and then, marks and comments on the lines of the listing, the layout, and Save,
// whose file is read back. This target keeps a model of the session and holds the program
// against it after every command: memory and marks (and which marks are the user's), what the
// load reported, the listing line by line (the reference decoder's lines for the model's memory
// and marks), the selection, the comments by address, the boxes and messages shown, and the
// bytes saved.
//
// Input: a sequence of commands, each a byte that chooses it (Command) and the bytes it reads.
// Every run starts from a fresh session, so that a saved input replays alone.
#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/comment_text.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/layouts.h"
#include "fuzz/reference_decoder.h"
#include "platform/headless/script.h"
#include "platform/platform.h"
#include "workspace/desktop.h"
#include "workspace/workspace.h"

namespace {

namespace fs = std::filesystem;

// ---- Where the files of a session live -------------------------------------------------------

// A folder of this process's own, emptied before every run and removed when the process ends.
class SessionFolder {
 public:
  SessionFolder() {
    std::string pattern = (fs::temp_directory_path() / "quorvane-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("workspace fuzzer: no temporary folder");
      std::abort();
    }
    path_ = pattern;
  }
  ~SessionFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  void Empty() const {
    for (const fs::directory_entry& entry : fs::directory_iterator(path_)) fs::remove_all(entry);
    fs::create_directory(path_ / "sub");
  }

 private:
  fs::path path_;
};

const SessionFolder& Folder() {
  static const SessionFolder folder;
  return folder;
}

std::string FolderText() { return Folder().Path().string() + "/"; }

// ---- The model of a session ------------------------------------------------------------------

using Messages = std::vector<std::pair<std::string, std::string>>;

// What the program must hold after each command; starts as the program does.
struct Model {
  std::array<uint8_t, 65536> bytes{};
  std::array<uint8_t, 65536> marks{};
  AddressSet userMarked;  // the addresses the user has marked, for the trace to keep
  LineFormat layout = FormatBytesAfterAddress;
  int32_t start = 0;
  int32_t loadResult = LoadNone;
  int32_t loadEnd = 0;
  std::string lastDirectory = FolderText();
  std::vector<std::string> lines;
  std::vector<uint16_t> lineAddresses;
  CommentMap comments;  // the comments put on the listing, by the address of their line
  int selected = -1;
  int64_t escapeChecks = 0;  // the Escape key is asked once after every item listed
  int64_t escapeDownFrom = -1;
  Messages messages;
  std::size_t boxes = 0;
};

// The program's state: the desktop with its session.
Desktop& Program() {
  static const auto desktop = std::make_unique<Desktop>();
  return *desktop;
}

// Everything that a run can leave behind goes back to its start: the desktop and its session,
// the headless platform with its listing and its script, and the files.
void StartSession() {
  Folder().Empty();
  ResetHeadless();
  ResetDesktop(Program(), Folder().Path().string());
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "workspace fuzzer: %s\n", what);
  std::abort();
}

void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

void CheckListing(const Model& session) {
  Expect(ListingCount() == static_cast<int>(session.lines.size()), "number of listing lines");
  for (int index = 0; index < ListingCount(); ++index) {
    if (ListingLine(index) == session.lines[static_cast<std::size_t>(index)]) continue;
    const std::string_view line = ListingLine(index);
    const std::string& expected = session.lines[static_cast<std::size_t>(index)];
    std::fprintf(stderr, "line %d\n  program: \"%.*s\"\n  model:   \"%s\"\n", index,
                 static_cast<int>(line.size()), line.data(), expected.c_str());
    Fail("a listing line differs");
  }
  Expect(ListingSelected() == session.selected, "selected line");
}

void CheckSession(const Model& session) {
  Expect(std::equal(session.bytes.begin(), session.bytes.end(), Program().session.image.bytes.begin()), "memory");
  Expect(std::equal(session.marks.begin(), session.marks.end(), Program().session.image.marks.begin()), "marks");
  Expect(Program().session.userMarked == session.userMarked, "the user's marks");
  Expect(Program().session.comments == session.comments, "comments by address");
  Expect(Program().session.format == session.layout, "layout");
  Expect(Program().session.start == session.start, "start address");
  Expect(Program().session.load.result == session.loadResult, "LoadResult");
  Expect(Program().session.load.end == session.loadEnd, "LoadEnd");
  Expect(Program().lastDirectory == session.lastDirectory, "LastDirectory");
  Expect(Headless().messages == session.messages, "messages shown");
  Expect(Headless().boxes.size() == session.boxes, "boxes shown");
  CheckListing(session);
}

// The box or requester the command has just shown.
const BoxRecord& LastBox(std::string_view kind) {
  const BoxRecord& box = Headless().boxes.back();
  Expect(box.kind == kind, "kind of box");
  return box;
}

// ---- Loading ---------------------------------------------------------------------------------

int32_t ChooseStart(FuzzInput& input) {
  switch (input.Byte() % 5) {
    case 0: return input.Word();
    case 1: return 0x10000 + input.Byte();  // past the end of memory
    case 2: return -1 - input.Byte();
    case 3: return 0xFFFF - input.Byte();  // near the top, where loads run out of room
    default: return static_cast<int32_t>(input.Long());
  }
}

// A file to load: bytes from the input at its start, and as many generated behind them as its
// size asks for; or a name that does not exist; or a folder.
enum class FileKind { Regular, Missing, Folder };

struct ImageFile {
  FileKind kind = FileKind::Regular;
  std::string path;
  std::vector<uint8_t> bytes;
};

// Mostly small files, whose listings are short, so that many sessions are tried a second; one
// in four fills memory, or more than fills it.
std::size_t ChooseSize(FuzzInput& input) {
  switch (input.Byte() % 8) {
    case 4:
    case 5: return input.Word() % 4096;
    case 6: return 0x10000 - input.Byte();
    case 7: return 0x10000 + input.Byte() * std::size_t{64};  // more than memory holds
    default: return input.Byte();
  }
}

ImageFile MakeImageFile(FuzzInput& input) {
  const int kind = input.Byte() % 8;
  if (kind == 6) return {FileKind::Missing, FolderText() + "missing.bin", {}};
  if (kind == 7) return {FileKind::Folder, FolderText() + "sub", {}};
  ImageFile file{FileKind::Regular, FolderText() + "image.bin", {}};
  file.bytes.resize(ChooseSize(input));
  const std::span<const uint8_t> head = input.Take(input.Byte() % 64);
  FillNumbers numbers(input.Long());
  for (std::size_t index = 0; index < file.bytes.size(); ++index) {
    file.bytes[index] =
        index < head.size() ? head[index] : static_cast<uint8_t>(numbers.Next() >> 24);
  }
  std::ofstream(file.path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.bytes.data()),
             static_cast<std::streamsize>(file.bytes.size()));
  return file;
}

// What a load leaves: the whole size as the result, the bytes that fit from the start address
// up to $FFFF in memory, and "End of memory" once a byte has gone to $FFFF or none can go
// anywhere. Nothing is stored below 0 or above $FFFF.
void ModelLoad(Model& session, const ImageFile& file) {
  session.loadEnd = session.start;
  if (file.kind != FileKind::Regular) {
    session.loadResult = file.kind == FileKind::Missing ? LoadNone : LoadFolder;
    return;
  }
  session.loadResult = static_cast<int32_t>(file.bytes.size());
  if (file.bytes.empty()) return;
  const bool inMemory = session.start >= 0 && session.start <= 0xFFFF;
  const std::size_t room = inMemory ? static_cast<std::size_t>(0x10000 - session.start) : 0;
  const std::size_t stored = std::min(room, file.bytes.size());
  for (std::size_t index = 0; index < stored; ++index) {
    session.bytes[static_cast<std::size_t>(session.start) + index] = file.bytes[index];
  }
  session.loadEnd = session.start + static_cast<int32_t>(stored);
  if (file.bytes.size() >= room) session.messages.emplace_back("Load file", "End of memory");
}

// Disassemble: unless the last load read nothing, the listing is made anew from the start
// address up to where the loaded bytes end, as far as memory reaches. Escape, when down, stops
// it after an item.
void ModelRebuild(Model& session) {
  if (session.loadResult < 0) return;
  session.lines.clear();
  session.lineAddresses.clear();
  session.comments.clear();
  session.selected = -1;
  if (session.start < 0 || session.start > 0xFFFF || session.start >= session.loadEnd) return;
  const reference::Memory memory{session.bytes.data(), session.marks.data()};
  reference::RunLister run(memory, static_cast<uint16_t>(session.start),
                           static_cast<uint32_t>(std::min(session.loadEnd, 0x10000)),
                           ReferenceLayout(session.layout));
  while (!run.Done()) {
    session.lineAddresses.push_back(run.Next());
    session.lines.push_back(run.NextLine());
    const int64_t check = session.escapeChecks++;
    if (session.escapeDownFrom >= 0 && check >= session.escapeDownFrom) break;
  }
  session.selected = static_cast<int>(session.lines.size()) - 1;
}

void OpenCommand(FuzzInput& input, Model& session) {
  const bool cancelled = input.Byte() % 8 == 0;
  const ImageFile file = MakeImageFile(input);
  ScriptAnswer(cancelled ? "" : file.path);
  OpenImage(Program());
  ++session.boxes;
  Expect(LastBox("open").defaultPath == session.lastDirectory, "folder offered");
  if (!cancelled) ModelLoad(session, file);
}

// Only the first of the dropped names is loaded.
void DropCommand(FuzzInput& input, Model& session) {
  const ImageFile file = MakeImageFile(input);
  DropImage(Program(), file.path + (input.Byte() % 2 ? "\n" + FolderText() + "other.bin" : ""));
  ModelLoad(session, file);
  ModelRebuild(session);
}

// ---- The listing -----------------------------------------------------------------------------

// Any line, or none.
void SelectLine(FuzzInput& input, Model& session) {
  session.selected = input.Byte() % (static_cast<int>(session.lines.size()) + 1) - 1;
  ListingSelect(session.selected);
}

void MarkCommand(FuzzInput& input, Model& session) {
  SelectLine(input, session);
  const auto mark = static_cast<Mark>(input.Byte() % 3);
  MarkSelectedLine(Program(), mark);
  if (session.selected < 0) return;
  const uint16_t address = session.lineAddresses[static_cast<std::size_t>(session.selected)];
  session.marks[address] = mark;
  session.userMarked.set(address);
}

// The box proposes what follows the first ";" of the line; an empty answer changes nothing.
void CommentCommand(FuzzInput& input, Model& session) {
  SelectLine(input, session);
  const std::span<const uint8_t> typed = input.Take(input.Byte() % 48);
  const std::string answer(typed.begin(), typed.end());
  if (session.selected < 0) return EditComment(Program());
  ScriptAnswer(answer);
  EditComment(Program());
  ++session.boxes;
  std::string& line = session.lines[static_cast<std::size_t>(session.selected)];
  const std::size_t semicolon = line.find(';');
  const std::string comment = semicolon == std::string::npos ? "" : line.substr(semicolon + 1);
  Expect(LastBox("input").proposed == comment, "comment proposed");
  if (answer.empty()) return;
  // The line shows the comment on one line: its control characters stand as escapes.
  line = line.substr(0, semicolon) + ";" + OneLineComment(answer);
  session.comments[session.lineAddresses[static_cast<std::size_t>(session.selected)]] = answer;
}

// ---- Saving ----------------------------------------------------------------------------------

// Names typed in the save requester, relative to the session's folder; "" cancels.
constexpr const char* SaveNames[] = {
    "", "prog", "prog.asm", "PROG.ASM", "prog.lst", "prog.LsT", "a", "sub/prog", "sub/listing.txt",
    "no-such-folder/prog",
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The extension follows the entry chosen in the requester unless the name ends in it already,
// in any case.
std::string SavedPath(std::string path, int patternIndex) {
  const std::string extension = patternIndex == 0 ? ".asm" : ".lst";
  std::string tail = path.substr(path.size() - std::min(path.size(), extension.size()));
  for (char& character : tail) {
    character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
  }
  return tail == extension ? path : path + extension;
}

void SaveCommand(FuzzInput& input, Model& session) {
  const std::string name = SaveNames[input.Byte() % std::size(SaveNames)];
  const int patternIndex = input.Byte() % 2;
  if (session.lines.empty()) {
    SaveListing(Program());
    session.messages.emplace_back("Save file", "Nothing to save!");
    return;
  }
  const std::string typed = name.empty() ? "" : FolderText() + name;
  ScriptAnswer(typed, patternIndex);
  SaveListing(Program());
  ++session.boxes;
  Expect(LastBox("save").defaultPath == session.lastDirectory, "folder offered");
  if (typed.empty()) return;
  const std::string path = SavedPath(typed, patternIndex);
  if (name.starts_with("no-such-folder/")) {
    session.messages.emplace_back("Save file", "Create error:" + path);
    return;
  }
  session.lastDirectory = path.substr(0, path.rfind('/') + 1);
  std::string expected;
  for (const std::string& line : session.lines) expected += line + "\r\n";
  Expect(ReadFile(path) == expected, "the saved file differs from the listing");
}

// ---- The commands ----------------------------------------------------------------------------

enum Command {
  CommandStart,
  CommandLayout,
  CommandOpen,
  CommandDrop,
  CommandDisassemble,
  CommandMark,
  CommandClearMarks,
  CommandComment,
  CommandSave,
  CommandEscape,
  CommandCount,
};

void RunCommand(Command command, FuzzInput& input, Model& session) {
  switch (command) {
    case CommandStart:
      session.start = Program().session.start = ChooseStart(input);
      return;
    case CommandLayout:
      session.layout = Program().session.format = Layouts[input.Byte() % 3].engine;
      return;
    case CommandOpen: return OpenCommand(input, session);
    case CommandDrop: return DropCommand(input, session);
    case CommandDisassemble:
      RebuildListing(Program());
      return ModelRebuild(session);
    case CommandMark: return MarkCommand(input, session);
    case CommandClearMarks:
      ClearMarks(Program().session);
      session.marks.fill(MarkCode);
      session.userMarked.reset();
      return;
    case CommandComment: return CommentCommand(input, session);
    case CommandSave: return SaveCommand(input, session);
    case CommandEscape: {
      // Down from one of the next items on, or up again.
      const uint8_t after = input.Byte();
      session.escapeDownFrom = after == 0 ? -1 : session.escapeChecks + after - 1;
      Headless().escapeDownFromCheck = session.escapeDownFrom;
      return;
    }
    case CommandCount: break;
  }
}

// A session of at most this many commands: enough to load, list, annotate, list again and save.
constexpr int MostCommands = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  StartSession();
  FuzzInput input(data, size);
  const auto session = std::make_unique<Model>();
  for (int step = 0; step < MostCommands && input.Left() > 0; ++step) {
    RunCommand(static_cast<Command>(input.Byte() % CommandCount), input, *session);
    CheckSession(*session);
  }
  return 0;
}
