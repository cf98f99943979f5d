// "Save project..." and "Open project...": a session that traced, marked, commented and named
// a ROM assembled by pasmo, saved and opened again in a fresh session, with real files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "tests/common/fifo.h"
#include "tests/common/assembled_program.h"
#include "engine/utf8_text.h"
#include "workspace/project_file.h"
#include "workspace_fixture.h"

namespace {

// Everything a project may change in a session, to tell that a refused open changed nothing.
struct SessionState {
  std::vector<std::string> listing;
  int32_t start;
  LineFormat format;
  MarkMap marks;
  AddressSet userMarked;
  AddressSet texts;
  std::vector<uint16_t> entries;
  std::vector<CallArguments> rules;
  SymbolTable labels;
  CommentMap comments;
  std::string imagePath;
  std::string projectPath;
  bool operator==(const SessionState&) const = default;
};

SessionState CurrentState(const Session& session) {
  return {ListingLines(),   session.start,         session.format,
          session.image.marks, session.userMarked, session.tracedTexts,
          session.entries,  session.argumentRules, session.labels,
          session.comments, session.load.path,     session.projectPath};
}

class ProjectTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    fs::create_directory(folder / "roms");
    fs::create_directory(folder / "projects");
    fs::copy_file(fs::path(QUORVANE_TEST_PROGRAMS) / "rom.asm", folder / "roms" / "rom.asm");
    rom = AssembleFile(folder / "roms" / "rom.asm", folder / "roms");
    ASSERT_TRUE(rom.assembled) << rom.messages;
  }

  fs::path Rom() const { return folder / "roms" / "rom.bin"; }
  fs::path Projects() const { return folder / "projects"; }

  static void Select(uint16_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", address);
    for (int index = 0; index < ListingCount(); ++index) {
      if (ListingLine(index).starts_with(text)) return ListingSelect(index);
    }
    FAIL() << "no line starts at " << text;
  }

  void Answer(void (*command)(Desktop&), const std::string& answer) {
    ScriptAnswer(answer);
    command(desktop);
  }

  // A session that uses every kind of statement a project holds, keeping comments so that
  // they survive listing the ROM again in each layout. The comment on the JP at $0002 moves
  // once the XOR A before it is marked as a word, which swallows the JP's first byte.
  void TeachTheSession() {
    LoadImage(desktop, Rom().string());
    Answer(EnterArgumentRule, "8:byte");
    Answer(EnterArgumentRule, "$18:string");
    desktop.keepComments = !desktop.keepComments;
    TraceListing(desktop);
    Select(rom.Label("vectors") + 3);
    ToggleEntryPoint(desktop);
    TraceListing(desktop);
    Select(rom.Label("start"));
    Answer(EditComment, "cold start");
    Answer(EnterLabel, "COLD");
    Select(0x0002);
    Answer(EditComment, "to the cold start");
    Select(0x0001);
    MarkSelectedLine(desktop, MarkWord);
    RebuildListing(desktop);
  }

  std::string ExportedSource(const fs::path& path) {
    Answer(ExportSourceFile, path.string());
    return ReadWholeFile(path.string() + ".asm");
  }

  void StartAfresh() {
    ResetHeadless();
    ResetDesktop(desktop, folder.string());
  }

  AssembledProgram rom;
};

TEST_F(ProjectTest, ReopenedProjectListsAndExportsAsTheSessionDid) {
  struct Saved {
    std::string name;
    std::vector<std::string> listing;
    std::string exported;
    SessionState state;
  };
  TeachTheSession();
  std::vector<Saved> saved;
  for (const LineFormat format : {FormatNoBytes, FormatBytesAsComments, FormatBytesAfterAddress}) {
    const std::string name = "rom" + std::to_string(format);
    session.format = format;
    RebuildListing(desktop);
    Answer(SaveProjectFile, (Projects() / name).string());
    saved.push_back({name, ListingLines(), ExportedSource(folder / (name + "-before")),
                     CurrentState(session)});
  }
  ASSERT_TRUE(Headless().messages.empty()) << Headless().messages[0].second;
  const std::vector<std::string>& listing = saved.back().listing;
  ASSERT_TRUE(std::any_of(listing.begin(), listing.end(), [](const std::string& line) {
    return line.ends_with(";moved from $0002: to the cold start");
  }));

  for (const Saved& project : saved) {
    StartAfresh();
    Answer(OpenProjectFile, (Projects() / (project.name + ".qvp")).string());
    EXPECT_TRUE(Headless().messages.empty()) << Headless().messages[0].second;
    EXPECT_EQ(ListingLines(), project.listing) << project.name;
    EXPECT_EQ(ExportedSource(folder / (project.name + "-after")), project.exported)
        << project.name;
    EXPECT_TRUE(CurrentState(session) == project.state) << project.name;
  }
  // The image is named from the project's folder, so that both can move together.
  EXPECT_NE(ReadWholeFile(Projects() / "rom0.qvp").find("\nimage \"../roms/rom.bin\"\n"),
            std::string::npos);
}

// Whatever mix of traces, marks and texts a session holds, the project it saves reads back and,
// opened, saves again as it was: the user's marks over traced data and texts, texts over marks,
// marks over texts. Commands fall on lines picked at random (the same each run), with a trace
// now and then.
TEST_F(ProjectTest, ProjectsOfTracedSessionsReadBack) {
  LoadImage(desktop, Rom().string());
  Answer(EnterArgumentRule, "8:byte");
  Answer(EnterArgumentRule, "$18:string");
  TraceListing(desktop);
  uint32_t seed = 29;
  const auto pick = [&seed](uint32_t count) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % count;
  };
  bool traceTextOnUserMark = false, userText = false, tracedMark = false;
  for (int round = 0; round < 8; ++round) {
    for (int command = 0; command < 12; ++command) {
      ListingSelect(static_cast<int>(pick(static_cast<uint32_t>(ListingCount()))));
      switch (pick(5)) {
        case 0: MarkSelectedLine(desktop, MarkCode); break;
        case 1: MarkSelectedLine(desktop, MarkByte); break;
        case 2: MarkSelectedLine(desktop, MarkWord); break;
        case 3: MarkSelectedAsText(desktop); break;
        default: TraceListing(desktop); break;
      }
    }
    const std::string name = "round" + std::to_string(round);
    Answer(SaveProjectFile, (Projects() / name).string());
    const std::string saved = ReadWholeFile(Projects() / (name + ".qvp"));
    Project project;
    std::string error;
    ASSERT_TRUE(ReadProjectText(saved, project, error)) << name << ": " << error;
    traceTextOnUserMark |= (AddressesIn(project.texts) & session.userMarked).any();
    userText |= !project.userTexts.empty();
    tracedMark |= !project.tracedMarks.empty();

    StartAfresh();
    Answer(OpenProjectFile, (Projects() / (name + ".qvp")).string());
    Answer(SaveProjectFile, (Projects() / (name + "-again")).string());
    EXPECT_TRUE(Headless().messages.empty()) << Headless().messages[0].second;
    EXPECT_EQ(ReadWholeFile(Projects() / (name + "-again.qvp")), saved) << name;
  }
  EXPECT_TRUE(traceTextOnUserMark && userText && tracedMark) << "the sessions lack a shape";
}

TEST_F(ProjectTest, SaveRequesterAndWhatItRefuses) {
  SaveProjectFile(desktop);
  EXPECT_EQ(Headless().messages, (Messages{{"Save project", "Nothing to save!"}}));
  EXPECT_TRUE(Headless().boxes.empty());

  LoadImage(desktop, Rom().string());
  const fs::path missingFolder = folder / "missing" / "rom";
  Answer(SaveProjectFile, missingFolder.string());
  ASSERT_EQ(Headless().boxes.size(), 1u);
  EXPECT_EQ(Headless().boxes[0].title, "Please choose project file to save");
  EXPECT_EQ(Headless().boxes[0].patterns, "Quorvane project (*.qvp)|*.qvp");
  EXPECT_EQ(Headless().messages.back(),
            (std::pair<std::string, std::string>{"Save project",
                                                 "Create error:" + missingFolder.string() + ".qvp"}));
  EXPECT_EQ(session.projectPath, "");

  // Once saved, the requester offers the project again.
  Answer(SaveProjectFile, (Projects() / "rom.qvp").string());
  Answer(SaveProjectFile, "");
  EXPECT_EQ(Headless().boxes.back().defaultPath, (Projects() / "rom.qvp").string());
  EXPECT_EQ(session.projectPath, (Projects() / "rom.qvp").string());
}

// The user is told which of size and digest differ, and a No leaves the session untouched.
TEST_F(ProjectTest, ImageThatDiffersFromTheProjectIsOpenedOnlyWhenTheUserSaysSo) {
  const std::string original = ReadWholeFile(Rom());
  std::string changed = original;
  changed[0x20] ^= 1;
  struct Case {
    std::string bytes;
    std::string question;
  };
  const Case cases[] = {
      {original + "\xFF", " is " + std::to_string(original.size() + 1) + " bytes, the project says " +
                              std::to_string(original.size()) + ". Open it all the same?"},
      {changed, " has changed: its SHA-256 differs from the project's. Open it all the same?"},
  };
  for (const Case& test : cases) {
    StartAfresh();
    WriteWholeFile(Rom(), original);
    LoadImage(desktop, Rom().string());
    Answer(SaveProjectFile, (Projects() / "rom").string());
    WriteWholeFile(Rom(), test.bytes);
    StartAfresh();
    DropImage(desktop, File("other.bin", "\x3E\x05\xC9").string());
    const SessionState before = CurrentState(session);

    ScriptAnswer((Projects() / "rom.qvp").string());
    ScriptYesNo(false);
    OpenProjectFile(desktop);
    ASSERT_EQ(Headless().boxes.size(), 2u);
    EXPECT_EQ(Headless().boxes[1].kind, "question");
    EXPECT_EQ(Headless().boxes[1].title, "Open project");
    EXPECT_EQ(Headless().boxes[1].prompt, "The image " + Rom().string() + test.question);
    EXPECT_TRUE(CurrentState(session) == before);

    ScriptAnswer((Projects() / "rom.qvp").string());
    ScriptYesNo(true);
    OpenProjectFile(desktop);
    EXPECT_EQ(session.load.path, Rom().string());
    EXPECT_EQ(session.load.result, static_cast<int32_t>(test.bytes.size()));
    EXPECT_EQ(session.projectPath, (Projects() / "rom.qvp").string());
    EXPECT_TRUE(Headless().messages.empty());
  }
}

// One message naming the file and the line, and nothing of the session changed.
TEST_F(ProjectTest, ProjectThatCannotBeReadChangesNothing) {
  DropImage(desktop, Rom().string());
  Answer(SaveProjectFile, (Projects() / "good").string());
  const std::string good = ReadWholeFile(Projects() / "good.qvp");
  const std::size_t afterStart = good.find('\n', good.find("\nstart ") + 1) + 1;
  const std::size_t startLine = std::count(good.begin(), good.begin() + afterStart, '\n');
  struct Case {
    std::string name;
    std::string text;
    std::string message;  // after the path
  };
  const Case cases[] = {
      {"unknown", good.substr(0, afterStart) + "colour blue\n" + good.substr(afterStart),
       ": line " + std::to_string(startLine + 1) + ": "},
      {"range", good.substr(0, afterStart) + "mark byte $FFF0-$10000\n" + good.substr(afterStart),
       ": line " + std::to_string(startLine + 1) + ": "},
      {"binary", std::string("\x7F" "ELF\x02\x01\x01\x00\x00\x00", 10), ": line 1: "},
  };
  Select(rom.Label("start"));
  Answer(EditComment, "kept");
  for (const Case& test : cases) {
    const SessionState before = CurrentState(session);
    const fs::path path = File(test.name + ".qvp", test.text);
    Headless().messages.clear();
    Answer(OpenProjectFile, path.string());
    ASSERT_EQ(Headless().messages.size(), 1u) << test.name;
    EXPECT_EQ(Headless().messages[0].first, "Open project");
    EXPECT_TRUE(Headless().messages[0].second.starts_with(path.string() + test.message))
        << Headless().messages[0].second;
    EXPECT_TRUE(CurrentState(session) == before) << test.name;
  }

  Headless().messages.clear();
  Answer(OpenProjectFile, (folder / "none.qvp").string());
  fs::remove(Rom());
  Answer(OpenProjectFile, (Projects() / "good.qvp").string());
  EXPECT_EQ(Headless().messages,
            (Messages{{"Open project", "Open error:" + (folder / "none.qvp").string()},
                      {"Open project", "Open error:" + Rom().string()}}));
}

// A project at the top of memory whose comments hold line breaks and other controls, stand
// before the range, inside its items and at $FFFF. The desktop program's Save after Open
// project and the batch tool's listing of the same project must be the same bytes: every
// comment on the same line, and each of those one line. Saved again, the project keeps every
// comment as it was.
class TopOfMemoryProjectTest : public WorkspaceTest {
 protected:
  // $FFF0: LD A,$01 / eleven NOPs / LD BC,$1234, which ends at $FFFF.
  fs::path WriteProject() {
    const fs::path image =
        File("top.bin", "\x3E\x01" + std::string(11, '\0') + "\x01\x34\x12");
    const std::string sha256 =
        ReadFileStart(image.string(), 16, WaitWithoutLimit, ReadDigest::Sha256).sha256;
    return File("top.qvp", "quorvane-project 1\n"
                           "image \"top.bin\"\n"
                           "size 16\n"
                           "sha256 " + sha256 + "\n"
                           "start $FFF0\n"
                           "layout bytes-after-address\n"
                           "comment $0100 \"below the range\"\n"
                           "comment $FFF1 \"inside the LD\"\n"
                           "comment $FFF2 \"x\\n        NOP\\n        DEFB 1,2,3\"\n"
                           "comment $FFF3 \"cr\\r tab\\t nul\\x00 esc\\x1B del\x7F ; semicolon\"\n"
                           "comment $FFF4 \"nel\u0085 line\u2028 end\"\n"
                           "comment $FFF5 \"raw\\x85 byte \\xF4\\x90\\x80\\x80\"\n"
                           "comment $FFFE \"inside the last item\"\n"
                           "comment $FFFF \"at the top\"\n");
  }
};

TEST_F(TopOfMemoryProjectTest, BatchToolPlacesCommentsAsTheDesktopDoes) {
  const fs::path project = WriteProject();
  ScriptAnswer(project.string());
  OpenProjectFile(desktop);
  ScriptAnswer((folder / "desktop").string(), 1);
  SaveListing(desktop);
  ScriptAnswer((folder / "again").string());
  SaveProjectFile(desktop);
  ScriptAnswer((folder / "source").string());
  ExportSourceFile(desktop);
  // A load that stores a byte at $FFFF says so; nothing else may go wrong.
  ASSERT_EQ(Headless().messages.size(), 1u);
  EXPECT_EQ(Headless().messages[0].second, "End of memory");

  const std::string windowSave = ReadWholeFile(folder / "desktop.lst");
  EXPECT_EQ(assembled_program_detail::RunCapturing(std::string(QUORVANE_CLI) + " --project " +
                                                   assembled_program_detail::Quoted(project)),
            windowSave);
  EXPECT_EQ(std::count(windowSave.begin(), windowSave.end(), '\n'), 13) << windowSave;
  EXPECT_EQ(std::count(windowSave.begin(), windowSave.end(), '\r'), 13) << windowSave;
  const std::vector<std::string> expected = {
      ";moved from $0100: below the range | moved from $FFF1: inside the LD\r\n",
      ";x\\n        NOP\\n        DEFB 1,2,3\r\n",
      ";cr\\r tab\t nul\\x00 esc\\x1B del\\x7F ; semicolon\r\n",
      ";nel\\u0085 line\\u2028 end\r\n",
      ";raw\\x85 byte \\xF4\\x90\\x80\\x80\r\n",
      "LD BC,$1234;moved from $FFFE: inside the last item | moved from $FFFF: at the top\r\n"};
  for (const std::string& line : expected) {
    EXPECT_NE(windowSave.find(line), std::string::npos) << line << "\nin\n" << windowSave;
  }
  EXPECT_EQ(ReadWholeFile(folder / "again.qvp"), ReadWholeFile(project));
  // Bytes that are not UTF-8 show as their values, in the export too: both files are UTF-8.
  const std::string source = ReadWholeFile(folder / "source.asm");
  EXPECT_NE(source.find("; raw\\x85 byte \\xF4\\x90\\x80\\x80\r\n"), std::string::npos) << source;
  for (const std::string& text : {windowSave, source}) {
    for (std::string_view rest = text; !rest.empty();) {
      const std::size_t length = Utf8SequenceLength(rest);
      ASSERT_NE(length, 0u) << "not UTF-8 at byte " << text.size() - rest.size();
      rest.remove_prefix(length);
    }
  }
}

// No command writes over a file the session read: the image, an imported symbol file, or the
// project (but for Save project, which writes it), also through symbolic and hard links. Each
// is told under the command's title and leaves every file as it was.
TEST_F(ProjectTest, NoCommandWritesOverAFileTheSessionRead) {
  DropImage(desktop, Rom().string());
  const fs::path symbols = File("names.sym", "COLD EQU $0000\n");
  Answer(ImportSymbolFile, symbols.string());
  EXPECT_EQ(Headless().messages,
            (Messages{{"Import symbols", "Read 1 name from " + symbols.string() + "."}}));
  Headless().messages.clear();
  Answer(SaveProjectFile, (Projects() / "rom").string());
  const fs::path project = Projects() / "rom.qvp";
  fs::create_symlink(Rom(), folder / "image.asm");
  fs::create_hard_link(Rom(), folder / "image.z80");
  fs::create_hard_link(Rom(), folder / "image.sym");
  fs::create_symlink(Rom(), folder / "image.qvp");
  fs::create_symlink(symbols, folder / "names.qvp");
  fs::create_symlink(project, folder / "project.asm");
  const std::string image = ReadWholeFile(Rom());
  const std::string names = ReadWholeFile(symbols);
  const std::string projectText = ReadWholeFile(project);
  struct Case {
    void (*command)(Desktop&);
    std::string title;
    fs::path path;
    int patternIndex = 0;
  };
  const Case cases[] = {
      {SaveListing, "Save file", folder / "image.asm"},
      {SaveListing, "Save file", folder / "project.asm"},
      {ExportSourceFile, "Export source", folder / "image.z80", 1},
      {ExportSymbolFile, "Export symbols", folder / "image.sym"},
      {ExportSymbolFile, "Export symbols", symbols},
      {SaveProjectFile, "Save project", folder / "image.qvp"},
      {SaveProjectFile, "Save project", folder / "names.qvp"},
  };
  ASSERT_TRUE(Headless().messages.empty()) << Headless().messages[0].second;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path.string());
    Headless().messages.clear();
    ScriptAnswer(test.path.string(), test.patternIndex);
    test.command(desktop);
    EXPECT_EQ(Headless().messages,
              (Messages{{test.title, "Input file, not replaced:" + test.path.string()}}));
    EXPECT_EQ(ReadWholeFile(Rom()), image);
    EXPECT_EQ(ReadWholeFile(symbols), names);
    EXPECT_EQ(ReadWholeFile(project), projectText);
  }
  Headless().messages.clear();
  Answer(SaveProjectFile, project.string());
  EXPECT_TRUE(Headless().messages.empty());
}

// The project keeps the size and digest of the bytes loaded: a file changed on disk since is
// not recorded as what was disassembled, and opening the project then asks.
TEST_F(ProjectTest, SavedProjectKeepsTheFactsOfTheBytesLoaded) {
  LoadImage(desktop, Rom().string());
  Answer(SaveProjectFile, (Projects() / "before").string());
  std::string changed = ReadWholeFile(Rom());
  changed[0x10] ^= 1;
  WriteWholeFile(Rom(), changed);
  Answer(SaveProjectFile, (Projects() / "after").string());
  EXPECT_EQ(ReadWholeFile(Projects() / "after.qvp"), ReadWholeFile(Projects() / "before.qvp"));
  StartAfresh();
  ScriptAnswer((Projects() / "after.qvp").string());
  ScriptYesNo(false);
  OpenProjectFile(desktop);
  ASSERT_EQ(Headless().boxes.size(), 2u);
  EXPECT_EQ(Headless().boxes[1].prompt,
            "The image " + Rom().string() +
                " has changed: its SHA-256 differs from the project's. Open it all the same?");
}


// Projects that the batch tool reads alike (its tests hold the same cases): a start outside
// memory loads and lists nothing, a byte-order mark is skipped, a backslash belongs to the
// project's name, and an image that gives its bytes once is read once.
TEST_F(ProjectTest, ProjectsBothFrontEndsRead) {
  DropImage(desktop, Rom().string());
  Answer(SaveProjectFile, (Projects() / "good").string());
  const std::string good = ReadWholeFile(Projects() / "good.qvp");
  const std::vector<std::string> listing = ListingLines();
  const fs::path fifo = folder / "rom.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::string startBelow = good;
  startBelow.replace(startBelow.find("\nstart $0000\n"), 13, "\nstart -5\n");
  std::string fromFifo = good;
  fromFifo.replace(fromFifo.find("../roms/rom.bin"), 15, "../rom.fifo");
  struct Case {
    std::string name;
    std::string text;
    bool listed;  // the ROM's listing, or none and "End of memory"
  };
  const Case cases[] = {
      {"start-below.qvp", startBelow, false},
      {"mark.qvp", "\xEF\xBB\xBF" + good, true},
      {"my\\project.qvp", good, true},
      {"fifo.qvp", fromFifo, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StartAfresh();
    WriteWholeFile(Projects() / test.name, test.text);
    std::thread writer;
    if (test.name == "fifo.qvp") writer = std::thread(FeedFifo, fifo, ReadWholeFile(Rom()));
    Answer(OpenProjectFile, (Projects() / test.name).string());
    if (writer.joinable()) writer.join();
    const Messages endOfMemory = {{"Load file", "End of memory"}};
    EXPECT_EQ(Headless().messages, test.listed ? Messages() : endOfMemory);
    EXPECT_EQ(ListingLines(), test.listed ? listing : std::vector<std::string>{});
    EXPECT_EQ(session.projectPath, (Projects() / test.name).string());
  }
}

}  // namespace
