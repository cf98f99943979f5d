// A session: the whole of a user's work on one image, as a value. The desktop program keeps
// one for its window and the batch tool builds one from its file or project and its options;
// both then call the same operations below, which take and return values and never ask the
// user anything nor touch the screen or a file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_trace.h"
#include "engine/trace_reasons.h"
#include "engine/listing_line.h"
#include "engine/listing_names.h"
#include "engine/memory_image.h"
#include "engine/source_export.h"
#include "engine/source_labels.h"
#include "formats/container.h"
#include "platform/platform.h"
#include "workspace/project_file.h"

constexpr int32_t LoadNone = -1;
constexpr int32_t LoadFolder = -2;

// A piece of a container file, as loaded.
struct LoadedSegment {
  uint16_t address = 0;
  uint32_t length = 0;
  bool operator==(const LoadedSegment&) const = default;
};

// What the last load did.
struct LoadedImage {
  // The file's size in bytes, LoadNone before any load or after a failed open, LoadFolder for
  // a folder.
  int32_t result = LoadNone;
  // The address behind the last byte stored (up to 65536): the end of the listing.
  int32_t end = 0;
  std::string path;  // the file read; "" before any load or after one that read nothing
  // The size and SHA-256 of the bytes read, the whole file's where memory held only its start:
  // what a project records of its image, whatever the file holds by then.
  uint64_t size = 0;
  std::string sha256;
  // Which loader read the file. A raw file is listed from the start to end; any other format
  // says where its pieces go, and each is listed in turn.
  Container container = Container::Raw;
  std::vector<LoadedSegment> segments;  // by address; none for a raw file
  std::vector<uint16_t> entries;        // where the file says the program is entered
  std::vector<HeaderField> header;      // the loaded bytes that are the file's header
  // The bytes read, as the read gave them (the start of a raw file, a container file whole):
  // what the work kept for a later run copies, to load them again as they were.
  std::vector<uint8_t> bytes;
};

struct Session {
  MemoryImage image;       // written by loading, never cleared; every address code at first
  AddressSet userMarked;   // the addresses whose mark the user set; the others are the trace's
  std::vector<uint16_t> entries;  // where the user says the program is entered, for the trace
  std::vector<CallArguments> argumentRules;  // what follows which RST or CALL
  AddressSet tracedTexts;  // the characters of the texts the last trace found (DEFM)
  // A trace has run since the last Clear marks, or a project brought a trace's marks or texts.
  bool traced = false;
  AddressSet userTexts;    // the characters the user marked as text: byte marks, DEFM too
  LineFormat format = FormatBytesAfterAddress;  // the layout the next listing takes
  int32_t start = 0;       // where files load and listings start: any 32-bit value typed
  LoadedImage load;
  // The comments on the listing's lines, by the address of the line.
  CommentMap comments;
  // The names the user gave addresses or imported: the labels of the export.
  SymbolTable labels;
  std::vector<std::string> symbolFilesRead;  // files that no command writes over
  std::string projectPath;  // the project file last opened or saved; "" before either
  LabelChoice exportLabels = LabelChoice::Code;  // which statements the export labels
  bool whereFromComments = false;  // the export says on each label where it is reached from
};

// ---- Loading ---------------------------------------------------------------------------------

// What a load has to tell the user, beside what it did.
enum class LoadNotice { None, OpenError, ReadTimeout, EndOfMemory };

// Memory all zero, as the program starts with it. Every load but Open's starts from here, so
// that no item reads bytes a file loaded before left behind; Open keeps them, as it always has.
void EmptyMemory(Session& session);
// Takes what a read of the file at path from session.start gave (ReadFileStart with room for
// MemoryRoomFrom(start)) into the session: the bytes stored from the start up, and what the
// load did. A byte stored at $FFFF ends the load with EndOfMemory even when it was the file's
// last.
LoadNotice TakeImage(Session& session, std::string_view path, const FileStart& file);
// The most bytes of a container file read: far more than a tape or a HEX text of 64 KiB holds.
constexpr std::size_t ContainerFileRoom = 16 << 20;

// The container in a file read with room for ContainerFileRoom, in a format other than raw
// (raw bytes load as TakeImage takes them). A file larger than was read is refused.
ContainerResult ReadContainerFile(const FileStart& file, Container format);
// Takes a container file read into the session: its segments into an empty memory and what the
// load did, as TakeImage does for a raw file. file is the read of the whole container file.
void TakeContainer(Session& session, std::string_view path, const FileStart& file,
                   const ContainerImage& container);
// What the container says beyond its bytes, as if the user had given it: its entries join the
// session's, and each header field becomes the user's data mark (a word for two bytes, bytes
// otherwise) with a comment that names it ("INIT").
void TakeContainerMeaning(Session& session, const ContainerImage& container);
// Puts the name of each header field of the last load on its first address as a comment, where
// that address has none: a listing without comments still names them.
void NameHeaderFields(Session& session);
// The span Disassemble lists after the last load; none before a load that read a file, nor
// where nothing was stored from the start on. After a container's load, the span of its first
// segment.
std::optional<ListedSpan> ListedSpanOf(const Session& session);
// Every span Disassemble lists, in address order: the one of ListedSpanOf after a raw load, the
// segments after a container's.
std::vector<ListedSpan> ListedSpansOf(const Session& session);
// The image a listing of the spans reads, where it differs from the session's: an item of a
// loaded piece never takes bytes from behind the piece, so one that would run past the piece's
// end lists as the bytes the piece holds, as the export writes it. None after a raw load, and
// none where every piece ends behind a whole item.
std::optional<MemoryImage> ImageCutAtPieceEnds(const Session& session,
                                               const std::vector<ListedSpan>& spans);

// ---- Marks, entries and rules ----------------------------------------------------------------

// The user's mark: the trace takes it as fact. It takes the place of a text the user marked.
void MarkAddresses(Session& session, uint16_t first, uint16_t last, Mark mark);
// The user's text: bytes of data, which the export writes as DEFM.
void MarkText(Session& session, uint16_t first, uint16_t last);
// Every address is code again, and the entry points, argument rules and texts are forgotten.
void ClearMarks(Session& session);
// The addresses from first to last are code again, and neither texts nor entry points; the
// rules of the routines there are forgotten.
void ClearMarksIn(Session& session, uint16_t first, uint16_t last);
// Adds address to the entry points, or takes it away when it is one.
void ToggleEntryPoint(Session& session, uint16_t address);

// ---- Trace -----------------------------------------------------------------------------------

// Tells code from data in each listed span by following the program from the span's start, the
// restart addresses and the entry points, marks what it finds (the user's own marks stay) and
// keeps the texts found. The trace's ranges are the spans in address order. cancelled is asked
// as the trace goes; a cancelled trace changes nothing and gives nothing, as does a session
// with nothing listed.
std::optional<CodeTrace> TraceSession(Session& session, const std::function<bool()>& cancelled);

// ---- Names -----------------------------------------------------------------------------------

// Whether the listing shows names: the user has named an address, or a trace has run. The
// export's own labels show only after a trace, which has told the code they name from data.
bool HasNames(const Session& session);
// The names the listing of the spans shows: labels and names cover every span.
ListingNames ListingNamesOf(const Session& session, const std::vector<ListedSpan>& spans);

// Adds to the comment of each line that items of the listed span refer to (jump to, call,
// restart to, load from, store to or name an address it holds) where those items are: " from
// $8003 $8010", or behind the comment the line had, after " | ".
void CommentReferences(Session& session);

// ---- Export ----------------------------------------------------------------------------------

// The characters the export writes as DEFM: the trace's texts and the user's.
AddressSet TextsOf(const Session& session);
// texts: TextsOf(session), which the options point to.
ExportOptions ExportOptionsOf(const Session& session, Dialect dialect, const AddressSet& texts);
// The source of the listed spans, one ORG for each, each line followed by CR LF; false when a
// write failed. A name of the user's is defined once, with the span that holds its address
// (one outside every span with the first). The session must have a listed span.
bool WriteSessionSource(const Session& session, Dialect dialect, const ByteWriter& write);
// The labels the source in dialect defines, with the user's names first. The session must have
// a listed span.
SymbolTable ExportedSymbols(const Session& session, Dialect dialect);

// ---- Projects and symbol files ---------------------------------------------------------------

// The session as a project saved at projectPath: the image's path relative to the project's
// folder where it can be, its size and digest those of the bytes loaded.
Project ProjectOf(const Session& session, const std::string& projectPath);
// Takes the project's start, layout, marks, texts, entries, rules, names and comments into the
// session and empties memory; the image is then loaded from the new start by TakeImage, or by
// TakeContainer.
void TakeProject(Session& session, const Project& project);
// How the image read differs from the one the project was made of: a different size says more
// than a different digest. "" when it is the same.
std::string ImageDifference(const Project& project, const FileStart& image);

// Reads a symbol file's names into the session's; on a fault changes nothing and gives the
// message ("line N: ...").
std::optional<std::string> ImportSymbols(Session& session, std::string_view text,
                                         const std::string& path);
// The address that already has the name, if any. Both assemblers tell names apart by case.
std::optional<uint16_t> AddressNamed(const SymbolTable& symbols, std::string_view name);
// Gives address the name, in place of its first, which is the one references use; the caller
// has checked that no other address has it.
void NameAddress(Session& session, uint16_t address, const std::string& name);
// Takes away the address's first name; its next, if it has more, takes the first's place.
void UnnameAddress(Session& session, uint16_t address);
