// Container files in the session and behind Tools > Import file: each format lists, traces and
// exports as its bytes loaded raw at their addresses with the same entries and header marks
// would, the export assembles back to every segment, and a file its reader refuses changes
// nothing.
#include <algorithm>
#include <variant>

#include "tests/common/assemblers.h"
#include "tests/common/lines_sink.h"
#include "tests/formats/snapshot_fixture.h"
#include "tests/workspace/workspace_fixture.h"
#include "workspace/project_file.h"
#include "workspace/session_listing.h"

namespace {

// One sample file per format; name labels the SCOPED_TRACE and is the base name of each exported
// source.
struct ContainerFixture {
  std::string name;
  Container format;
  Bytes file;
};

// The header holds "AB", the init word, three zero words and six reserved bytes, 16 bytes in all,
// so init lands at $4010; the closing ds pads the image with $FF up to $6000, an 8K cartridge.
const std::string RomSource =
    " org 4000h\n db \"AB\"\n dw init,0,0,0\n ds 6\n"
    "init: ld a,1\n call work\n ret\nwork: ld hl,msg\n ret\nmsg: db \"Hello\",0\n"
    " ds 6000h-$,0FFh\n";
const std::string BloadSource =
    " org 0C000h\ntable: db 1,2,3,4,5\nstart: ld hl,table\n call fetch\n ret\n"
    "fetch: ld a,(hl)\n ret\n end start\n";
const std::string ComSource = " org 100h\n ld c,9\n ld de,text\n call 5\n rst 0\ntext: db \"hi$\"\n";
// Two CODE blocks: the low one calls into the high one.
const std::string TapeHigh = " org 9000h\n ld a,2\n jr skip\n db 0,1,2\nskip: ret\n";
// Unlike TapeLowAlone, this block calls into the high one, so the import test sees both blocks
// listed together.
const std::string TapeLow = " org 8000h\nstart: call 9000h\n jp start\n end start\n";
// A low block that names nothing in the high one: a raw load of each block alone lists it as the
// tape does, which a call between them, labelled across the blocks, would not.
const std::string TapeLowAlone = " org 8000h\nstart: ld hl,start\n jp start\n end start\n";
const std::string HexSource = " org 6000h\nstart: ld hl,text\n ret\ntext: ds 40,'*'\n end start\n";
const std::string SnapshotProgram = " org 8000h\nmain: ld hl,4000h\n call clear\n jr main\n"
                                    "clear: ld (hl),0\n ret\n";

// The snapshot RAM is built once and shared by the sna and z80 fixtures; the tape joins two
// separately assembled blocks, high one first.
std::vector<ContainerFixture> Fixtures() {
  const Bytes snapshotRam = SampleRam(Pasmo(SnapshotProgram, "--bin"), 0x8000);
  return {
      {"msx-rom", Container::MsxRom, Pasmo(RomSource, "--bin")},
      {"bload", Container::Bload, Pasmo(BloadSource, "--msx")},
      {"com", Container::Com, Pasmo(ComSource, "--bin")},
      {"sna", Container::Sna, Sna(snapshotRam, 0xFF00, 0x8000)},
      {"z80", Container::Z80, Z80Version1(snapshotRam, 0x8000, true)},
      {"tap", Container::Tap, Joined({Pasmo(TapeHigh, "--tap"), Pasmo(TapeLowAlone, "--tap")})},
      {"hex", Container::Hex, Pasmo(HexSource, "--hex")},
  };
}

// Wraps bytes as a file read in full, the form that both TakeContainer and TakeImage accept.
FileStart FileOf(const Bytes& bytes) {
  FileStart file;
  file.outcome = ReadOutcome::Read;
  file.bytes = bytes;
  file.size = bytes.size();
  return file;
}

// Collects every line ListSession writes; the lambda answers false each time it is called.
std::vector<std::string> Listing(const Session& session) {
  LinesSink sink;
  ListSession(session, sink, [] { return false; });
  return sink.lines;
}

// Appends each chunk the writer hands over and returns true for every one.
std::string Source(const Session& session, Dialect dialect) {
  std::string source;
  WriteSessionSource(session, dialect, [&](std::string_view bytes) {
    source += bytes;
    return true;
  });
  return source;
}

// The container is taken in two steps, its bytes and then its meaning; the tests check entries,
// header marks and names only after both have run.
void LoadContainer(Session& session, const ContainerImage& image, const Bytes& file) {
  TakeContainer(session, "file", FileOf(file), image);
  TakeContainerMeaning(session, image);
}

// The same memory loaded raw at one segment's address, as a piece of its own (so that its
// last item stops where the segment does), with the container's entries and its header
// marked and named by hand.
void LoadRawTwin(Session& raw, const ContainerImage& image, const Segment& segment) {
  // Every segment is copied first, so memory outside the twin's own piece matches the container
  // session, then TakeImage loads only this segment.
  for (const Segment& other : image.segments) {
    std::copy(other.bytes.begin(), other.bytes.end(), raw.image.bytes.begin() + other.address);
  }
  // TakeImage is handed the address through raw.start, so it is set before the call.
  raw.start = segment.address;
  TakeImage(raw, "raw", FileOf(segment.bytes));
  // The load record is overwritten so the twin reports the container's format and one segment
  // covering exactly its own bytes.
  raw.load.container = image.format;
  raw.load.segments = {{segment.address, static_cast<uint32_t>(segment.bytes.size())}};
  raw.entries = image.entries;
  // Each header field is marked as a word or as bytes over its range and named by a comment at its
  // first address, which the cartridge test checks the container load does too.
  for (const HeaderField& field : image.header) {
    MarkAddresses(raw, field.first, field.last, field.word ? MarkWord : MarkByte);
    raw.comments[field.first] = field.name;
  }
}

// Runs each on a fresh twin per segment and joins the results in segment order.
template <class Each>
std::vector<std::string> JoinedOverSegments(const ContainerImage& image, Each each) {
  std::vector<std::string> joined;
  for (const Segment& segment : image.segments) {
    auto raw = std::make_unique<Session>();
    // The same layout as the container session at the comparison, or the lines would differ in
    // form alone.
    raw->format = FormatBytesAfterAddress;
    LoadRawTwin(*raw, image, segment);
    const std::vector<std::string> part = each(*raw);
    joined.insert(joined.end(), part.begin(), part.end());
  }
  return joined;
}

// For each format, the container session must list, export and trace exactly as its segments do
// when each is loaded raw on its own.
TEST(ContainerSession, EachFormatListsTracesAndExportsAsItsSegmentsLoadedRaw) {
  for (const ContainerFixture& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.name);
    const ContainerImage image = ReadOrFail(fixture.format, fixture.file);
    ASSERT_FALSE(image.segments.empty());
    auto session = std::make_unique<Session>();
    session->format = FormatBytesAfterAddress;
    LoadContainer(*session, image, fixture.file);
    EXPECT_EQ(session->load.container, fixture.format);
    EXPECT_EQ(session->load.segments.size(), image.segments.size());
    EXPECT_EQ(session->entries, image.entries);

    EXPECT_EQ(Listing(*session), JoinedOverSegments(image, [](const Session& raw) {
                return Listing(raw);
              }));
    // One source per segment, concatenated: the container's export must be the twins' exports back
    // to back.
    const std::vector<std::string> sources = JoinedOverSegments(image, [](const Session& raw) {
      return std::vector<std::string>{Source(raw, Dialect::Pasmo)};
    });
    std::string joinedSource;
    for (const std::string& source : sources) joinedSource += source;
    EXPECT_EQ(Source(*session, Dialect::Pasmo), joinedSource);
    // The container is traced as a whole, while each twin is traced alone; the joined listings
    // must still agree.
    ASSERT_TRUE(TraceSession(*session, [] { return false; }));
    const std::vector<std::string> traced = JoinedOverSegments(image, [](Session& raw) {
      EXPECT_TRUE(TraceSession(raw, [] { return false; }));
      return Listing(raw);
    });
    EXPECT_EQ(Listing(*session), traced);
  }
}

// With the header fields marked, the first twelve lines are data: two bytes for "AB", four words
// from $4002 to $4009 and six bytes from $400A to $400F, so index 12 is the init code at $4010.
TEST(ContainerSession, CartridgeHeaderIsNamedDataAndItsInitAnEntry) {
  const Bytes rom = Pasmo(RomSource, "--bin");
  auto session = std::make_unique<Session>();
  LoadContainer(*session, ReadOrFail(Container::MsxRom, rom), rom);
  EXPECT_EQ(session->entries, (std::vector<uint16_t>{0x4010}));
  EXPECT_EQ(session->image.marks[0x4000], MarkByte);
  EXPECT_EQ(session->image.marks[0x4002], MarkWord);
  EXPECT_EQ(session->comments,
            (CommentMap{{0x4000, "AB"}, {0x4002, "INIT"}, {0x4004, "STATEMENT"},
                        {0x4006, "DEVICE"}, {0x4008, "TEXT"}, {0x400A, "RESERVED"}}));
  ASSERT_TRUE(TraceSession(*session, [] { return false; }));
  // Set after the trace, this changes only how the lines are laid out.
  session->format = FormatNoBytes;
  const std::vector<std::string> lines = Listing(*session);
  ASSERT_GT(lines.size(), 12u);
  EXPECT_EQ(lines[0], "4000 DEFB $41;AB");
  EXPECT_EQ(lines[2], "4002 DEFW $4010;INIT");
  EXPECT_EQ(lines[12], "4010 LD A,$01");
}

// pasmo fills the room between two ORGs with zeros; z80asm puts the statements one after the
// other.
std::vector<uint8_t> ExpectedBinary(const std::string& assembler, const ContainerImage& image) {
  // Each pasmo segment is preceded by zeros up to its offset from the first; z80asm gets the
  // segments back to back, e.g. segments at $8000 of 6 bytes and at $9000 put the second at offset
  // $1000 for pasmo and at 6 for z80asm.
  std::vector<uint8_t> bytes;
  const uint16_t first = image.segments.front().address;
  for (const Segment& segment : image.segments) {
    if (assembler == "pasmo") bytes.resize(segment.address - first, 0);
    bytes.insert(bytes.end(), segment.bytes.begin(), segment.bytes.end());
  }
  return bytes;
}

TEST_F(WorkspaceTest, ExportOfEveryFormatAssemblesBackToEachSegment) {
  for (const ContainerFixture& fixture : Fixtures()) {
    SCOPED_TRACE(fixture.name);
    const ContainerImage image = ReadOrFail(fixture.format, fixture.file);
    auto traced = std::make_unique<Session>();
    LoadContainer(*traced, image, fixture.file);
    // Adds a user's name at the last segment so the exported source also defines a label of the
    // user's.
    NameAddress(*traced, image.segments.back().address, "LAST");
    ASSERT_TRUE(TraceSession(*traced, [] { return false; }));
    for (const std::string& assembler : AssemblerNames()) {
      // Any assembler name other than pasmo is exported in the z80asm dialect.
      const Dialect dialect = assembler == "pasmo" ? Dialect::Pasmo : Dialect::Z80asm;
      const fs::path source = File(fixture.name + "." + assembler, Source(*traced, dialect));
      const Assembly assembly = Assemble(assembler, source, folder);
      ASSERT_TRUE(assembly.succeeded) << assembly.messages;
      EXPECT_TRUE(assembly.bytes == ExpectedBinary(assembler, image)) << assembler;
    }
  }
}

// ---- Tools > Import file -----------------------------------------------------------------------

constexpr int MsxPattern = 0, BloadPattern = 1, SnaPattern = 3, Z80Pattern = 4, TapPattern = 5,
              HexPattern = 6, AutoPattern = 7;

class ImportTest : public WorkspaceTest {
 protected:
  // Scripts the requester's answer, path and pattern index, before ImportImage opens it.
  void Import(const fs::path& path, int pattern) {
    ScriptAnswer(path.string(), pattern);
    ImportImage(desktop);
  }
  static std::string AsString(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }
};

// Auto detection reports which reader it chose; the project file then records that loader, and
// reopening the project must rebuild the same listing through it.
TEST_F(ImportTest, AutoImportListsAtOnceAndAProjectReopensThroughTheLoader) {
  session.format = FormatNoBytes;
  const fs::path rom = File("game.bin", AsString(Pasmo(RomSource, "--bin")));
  Import(rom, AutoPattern);
  ASSERT_EQ(Headless().messages,
            (Messages{{"Import file",
                       "Read as msx-rom: a cartridge's size with AB where the BIOS looks."}}));
  Headless().messages.clear();
  EXPECT_EQ(Headless().boxes.back().patternIndex, AutoPattern);
  EXPECT_EQ(session.load.container, Container::MsxRom);
  EXPECT_EQ(session.load.segments, (std::vector<LoadedSegment>{{0x4000, 0x2000}}));
  EXPECT_EQ(session.load.entries, (std::vector<uint16_t>{0x4010}));
  ASSERT_GT(ListingLines().size(), 2u);
  EXPECT_EQ(ListingLines()[2], "4002 DEFW $4010;INIT");
  // The header's names are the file's, not comments of the user's: a new listing keeps them.
  TraceListing(desktop);
  const std::vector<std::string> listing = ListingLines();
  ASSERT_GT(listing.size(), 12u);
  EXPECT_EQ(listing[2], "4002 DEFW $4010;INIT");
  EXPECT_EQ(listing[12], "4010 LD A,$01");

  // The ".qvp" extension is added to the entry, and the project must record the loader line
  // followed by the start line.
  ScriptAnswer((folder / "game").string());
  SaveProjectFile(desktop);
  const std::string project = ReadWholeFile(folder / "game.qvp");
  EXPECT_NE(project.find("\nloader msx-rom\nstart "), std::string::npos) << project;

  // Memory is zeroed after the reset, so an equal listing proves the project reloaded the bytes
  // through the loader.
  ResetDesktop(desktop, folder.string());
  session.image.bytes.fill(0);
  session.format = FormatNoBytes;
  ScriptAnswer((folder / "game.qvp").string());
  OpenProjectFile(desktop);
  ASSERT_TRUE(Headless().messages.empty()) << Headless().messages[0].second;
  EXPECT_EQ(ListingLines(), listing);
  EXPECT_EQ(session.load.container, Container::MsxRom);
  EXPECT_EQ(session.entries, (std::vector<uint16_t>{0x4010}));
}

// The low block comes second in the file yet lists first, by address.
TEST_F(ImportTest, TapeChosenInTheRequesterListsEachBlockInTurn) {
  session.format = FormatNoBytes;
  Import(File("two.tap", AsString(Joined({Pasmo(TapeHigh, "--tap"), Pasmo(TapeLow, "--tap")}))),
         TapPattern);
  ASSERT_EQ(Headless().messages, (Messages{{"Import file", "Read as tap: the format chosen."}}));
  const std::vector<std::string> lines = ListingLines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "8000 CALL $9000");
  EXPECT_EQ(lines[2], "9000 LD A,$02");
  // The data bytes 0,1,2 and the RET decode as code: NOP at $9004, then a three-byte LD BC at
  // $9005 takes in the RET, making $9005 the sixth and last row.
  EXPECT_EQ(desktop.rows.back().address, 0x9005);
}

// Each bad file is refused by its reader and must leave listing, memory, marks, load path and
// entries as the earlier raw load left them.
TEST_F(ImportTest, FileItsReaderRefusesIsNamedWithTheReasonAndChangesNothing) {
  const Bytes hex = Pasmo(HexSource, "--hex");
  Bytes badChecksum = hex;
  // One character near the middle of the text is changed to a different one of '0' and '1', so a
  // record's checksum no longer matches.
  badChecksum[hex.size() / 2 - 10] = badChecksum[hex.size() / 2 - 10] == '0' ? '1' : '0';
  const Bytes tape = Pasmo(TapeLow, "--tap");
  const Bytes sna = Sna(SampleRam({0xC9}, 0x8000), 0xFF00, 0x8000);
  Bytes unknownVersion = Z80Version1(SampleRam({0xC9}, 0x8000), 0, false);
  // Writes 99 into the header so that the reader meets a version it does not know.
  PutWord(unknownVersion, 30, 99);
  // The second record writes $6002 again inside the first one's range; the type 1 record ends the
  // file.
  const std::string overlapping =
      HexRecord(0, 0x6000, {1, 2, 3, 4}) + HexRecord(0, 0x6002, {5}) + HexRecord(1, 0, {});
  // BLOAD header: $FE, start $C010, end $C000, run address $C010, then one byte of data.
  const Bytes bload = {0xFE, 0x10, 0xC0, 0x00, 0xC0, 0x10, 0xC0, 0xC9};  // ends before it starts
  struct Bad {
    std::string name;
    Bytes file;
    int pattern;
    Container format;
  };
  const std::vector<Bad> table = {
      {"bad checksum", badChecksum, HexPattern, Container::Hex},
      {"overlapping records", Text(overlapping), AutoPattern, Container::Hex},
      {"truncated tape", Bytes(tape.begin(), tape.end() - 1), TapPattern, Container::Tap},
      {"truncated snapshot", Bytes(sna.begin(), sna.end() - 100), SnaPattern, Container::Sna},
      {"unknown .z80 version", unknownVersion, Z80Pattern, Container::Z80},
      {"not a cartridge", Bytes(16384, 0xC9), MsxPattern, Container::MsxRom},
      {"BLOAD ends before its start", bload, BloadPattern, Container::Bload},
  };
  // A raw image with one byte marked serves as the state every refused import must leave
  // untouched.
  LoadImage(desktop, File("before.bin", "\x3E\x01\xC9").string());
  RebuildListing(desktop);
  MarkAddresses(session, 1, 1, MarkByte);
  const std::vector<std::string> listing = ListingLines();
  const auto image = std::make_unique<MemoryImage>(session.image);
  const LoadedImage load = session.load;
  for (const Bad& bad : table) {
    SCOPED_TRACE(bad.name);
    // The message must be the path followed by ": " and the reader's own refusal text.
    const std::string refusal = RefusalOf(bad.format, bad.file);
    ASSERT_NE(refusal, "accepted");
    Headless().messages.clear();
    const fs::path path = File("bad", AsString(bad.file));
    Import(path, bad.pattern);
    EXPECT_EQ(Headless().messages, (Messages{{"Import file", path.string() + ": " + refusal}}));
    EXPECT_EQ(ListingLines(), listing);
    EXPECT_TRUE(session.image.bytes == image->bytes && session.image.marks == image->marks);
    EXPECT_EQ(session.load.path, load.path);
    EXPECT_EQ(session.load.container, Container::Raw);
    EXPECT_TRUE(session.entries.empty());
  }
}

}  // namespace
