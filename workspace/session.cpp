/*
 * Carries out the session operations: loading raw and container files into the 64 KiB image,
 * keeping the user's marks, texts, entries and rules apart from what a trace finds, tracing,
 * naming, exporting, and turning a session into a project and back. The spans ListedSpansOf
 * derives from the last load drive the trace, the reference comments, the names and the export
 * alike. userMarked is the split used throughout: its addresses hold the user's marks, any other
 * non-code mark is the trace's, which is how ProjectOf saves them apart and TakeProject restores
 * them.
 */
#include "workspace/session.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "engine/address_references.h"
#include "engine/hex_text.h"
#include "engine/range_driver.h"
#include "workspace/image_file.h"
#include "workspace/source_file.h"
#include "workspace/symbol_file.h"

namespace {

namespace fs = std::filesystem;

// Missing files and folders bring no notice and a timeout its own; every other outcome reports an
// open error. Read is listed only so the switch covers every value, since TakeImage calls this
// only when the read failed.
LoadNotice FailedLoadNotice(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::Missing:
    case ReadOutcome::Folder: return LoadNotice::None;
    case ReadOutcome::TimedOut: return LoadNotice::ReadTimeout;
    case ReadOutcome::Read:
    case ReadOutcome::Refused:
    case ReadOutcome::NotAFile:
    case ReadOutcome::Failed: break;
  }
  return LoadNotice::OpenError;
}

// Relative to the project's folder, so that both can move together; a path that cannot be
// made relative (one absolute, the other not) is kept as it is.
std::string ImagePathInProject(const std::string& imagePath, const std::string& projectPath) {
  // Example: image /data/game.bin and project /data/proj/x.qvp give folder /data/proj and the path
  // ../game.bin; lexically_relative gives an empty path where none can be formed, and the path is
  // then kept whole.
  const fs::path image = fs::path(imagePath).lexically_normal();
  const fs::path folder = fs::path(projectPath).parent_path().lexically_normal();
  if (image.is_absolute() != folder.is_absolute()) return imagePath;
  const fs::path relative = image.lexically_relative(folder);
  return relative.empty() ? imagePath : relative.string();
}

}  // namespace

void EmptyMemory(Session& session) { session.image.bytes.fill(0); }

// The size of the whole file goes into the load's result even when only its start fits into
// memory; the listing ends where the stored bytes end.
LoadNotice TakeImage(Session& session, std::string_view path, const FileStart& file) {
  // The bytes are stored from session.start, and load is reset before anything is recorded, so
  // segments, entries, header and container of an earlier load never survive.
  const StoredSpan stored = StoreImageFile(file, session.start, session.image);
  LoadedImage& load = session.load;
  load = LoadedImage{};
  load.end = stored.end;
  load.path = file.outcome == ReadOutcome::Read ? path : "";
  load.size = file.size;
  load.sha256 = file.sha256;
  if (file.outcome != ReadOutcome::Read) {
    load.result = file.outcome == ReadOutcome::Folder ? LoadFolder : LoadNone;
    return FailedLoadNotice(file.outcome);
  }
  // Clamped so a file of 3 GiB still gives a positive result, keeping negative values for LoadNone
  // and LoadFolder.
  load.result = static_cast<int32_t>(std::min<uint64_t>(file.size, INT32_MAX));
  load.bytes = file.bytes;
  // An empty file that reached no memory gives no EndOfMemory notice.
  return load.result > 0 && stored.endOfMemory ? LoadNotice::EndOfMemory : LoadNotice::None;
}

ContainerResult ReadContainerFile(const FileStart& file, Container format) {
  // bytes.size() is how much the read kept, so a larger size means the file was cut: a 20 MiB file
  // read with 16 MiB of room is refused.
  if (file.size > file.bytes.size()) {
    return ContainerError{"too large: more than " + std::to_string(file.bytes.size()) +
                          " bytes, far more than any file of 64 KiB of memory holds"};
  }
  return ReadContainer(format, file.bytes);
}

void TakeContainer(Session& session, std::string_view path, const FileStart& file,
                   const ContainerImage& container) {
  LoadedImage& load = session.load;
  load = LoadedImage{};
  load.result = static_cast<int32_t>(std::min<uint64_t>(file.size, INT32_MAX));
  load.path = path;
  load.size = file.size;
  load.sha256 = file.sha256;
  load.container = container.format;
  load.entries = container.entries;
  load.header = container.header;
  load.bytes = file.bytes;
  // Memory is emptied first, so gaps between segments read as zero.
  EmptyMemory(session);
  for (const Segment& segment : container.segments) {
    std::copy(segment.bytes.begin(), segment.bytes.end(),
              session.image.bytes.begin() + segment.address);
    const auto length = static_cast<uint32_t>(segment.bytes.size());
    load.segments.push_back({segment.address, length});
    // end is the highest segment end: segments at $8000 with $100 bytes and at $4000 with $10 give
    // $8100.
    load.end = std::max<int32_t>(load.end, static_cast<int32_t>(segment.address + length));
  }
}

void TakeContainerMeaning(Session& session, const ContainerImage& container) {
  for (const uint16_t entry : container.entries) {
    // An entry already present is not added again, and the session's own order is kept.
    if (std::find(session.entries.begin(), session.entries.end(), entry) == session.entries.end()) {
      session.entries.push_back(entry);
    }
  }
  for (const HeaderField& field : container.header) {
    // A word mark needs exactly two bytes: a word field from $5C00 to $5C01 is a word, one of
    // three bytes is marked as bytes.
    const bool word = field.word && field.last == field.first + 1;
    MarkAddresses(session, field.first, field.last, word ? MarkWord : MarkByte);
  }
  NameHeaderFields(session);
}

void NameHeaderFields(Session& session) {
  for (const HeaderField& field : session.load.header) {
    // try_emplace leaves a comment the user already wrote in place.
    session.comments.try_emplace(field.first, field.name);
  }
}

// The range ends where the last load's bytes end, so a program loaded high is listed in full
// and a whole 64 KiB image is listed through $FFFF. It is taken as it stands, cut where memory
// ends: a start or an end past $FFFF read in 16 bits would list bytes that no load put there.
std::optional<ListedSpan> ListedSpanOf(const Session& session) {
  if (session.load.result < 0) return std::nullopt;
  if (session.load.container == Container::Raw) {
    return SpanToList(session.start, session.load.end);
  }
  const std::vector<ListedSpan> spans = ListedSpansOf(session);
  if (spans.empty()) return std::nullopt;
  // Segments are kept by address, so the front span is the lowest one.
  return spans.front();
}

std::vector<ListedSpan> ListedSpansOf(const Session& session) {
  if (session.load.result < 0) return {};
  if (session.load.container == Container::Raw) {
    const std::optional<ListedSpan> span = SpanToList(session.start, session.load.end);
    return span ? std::vector<ListedSpan>{*span} : std::vector<ListedSpan>{};
  }
  std::vector<ListedSpan> spans;
  for (const LoadedSegment& segment : session.load.segments) {
    // int32_t end lets a segment that runs through $FFFF end at 65536.
    if (segment.length == 0) continue;
    spans.push_back({segment.address, static_cast<int32_t>(segment.address + segment.length)});
  }
  return spans;
}

std::optional<MemoryImage> ImageCutAtPieceEnds(const Session& session,
                                               const std::vector<ListedSpan>& spans) {
  if (session.load.container == Container::Raw) return std::nullopt;
  std::optional<MemoryImage> cut;
  for (const ListedSpan& span : spans) {
    // The last item of the span is found by walking every item; when it runs past the stop
    // RangeStop gives, it is remarked as bytes up to the stop. Example: stop $8100, last item
    // $80FF of three bytes ends at $8102, so $80FF is marked a byte. The image is copied once, at
    // the first span that needs it.
    const uint32_t stop = RangeStop(span.end);
    Item last{};
    ForEachItem(session.image, span.start, span.end, [&](const Item& item) {
      last = item;
      return true;
    });
    if (uint32_t{last.address} + last.length <= stop) continue;
    if (!cut) cut = session.image;
    cut->MarkRange(last.address, static_cast<uint16_t>(stop - 1), MarkByte);
  }
  return cut;
}

void MarkAddresses(Session& session, uint16_t first, uint16_t last, Mark mark) {
  session.image.MarkRange(first, last, mark);
  // A 32-bit counter lets last be $FFFF without the loop wrapping back to zero; the same holds in
  // MarkText and ClearMarksIn.
  for (uint32_t address = first; address <= last; ++address) {
    session.userMarked.set(address);
    session.userTexts.reset(address);
  }
}

// Marking bytes first resets userTexts over the range, so the texts must be set afterwards or they
// would be lost.
void MarkText(Session& session, uint16_t first, uint16_t last) {
  MarkAddresses(session, first, last, MarkByte);
  for (uint32_t address = first; address <= last; ++address) session.userTexts.set(address);
}

// Labels and comments are kept; only marks, entries, rules and texts go.
void ClearMarks(Session& session) {
  session.image.ClearMarks();
  session.userMarked.reset();
  session.entries.clear();
  session.argumentRules.clear();
  session.tracedTexts.reset();
  session.traced = false;
  session.userTexts.reset();
}

void ClearMarksIn(Session& session, uint16_t first, uint16_t last) {
  // Taking the addresses out of userMarked lets the next trace mark them again.
  session.image.MarkRange(first, last, MarkCode);
  for (uint32_t address = first; address <= last; ++address) {
    session.userMarked.reset(address);
    session.tracedTexts.reset(address);
    session.userTexts.reset(address);
  }
  const auto inside = [&](uint16_t address) { return address >= first && address <= last; };
  std::erase_if(session.entries, inside);
  std::erase_if(session.argumentRules,
                [&](const CallArguments& rule) { return inside(rule.target); });
}

void ToggleEntryPoint(Session& session, uint16_t address) {
  std::vector<uint16_t>& entries = session.entries;
  // erase returns how many it removed; none means the address was not an entry, so it is added.
  if (std::erase(entries, address) == 0) entries.push_back(address);
}

// Every span is traced before any mark changes, so that a stopped trace changes nothing and
// no span's trace reads the marks another has just made.
std::optional<CodeTrace> TraceSession(Session& session, const std::function<bool()>& cancelled) {
  const std::vector<ListedSpan> spans = ListedSpansOf(session);
  if (spans.empty()) return std::nullopt;
  std::vector<TraceRequest> requests;
  requests.reserve(spans.size());
  for (const ListedSpan& span : spans) {
    // Every span's request carries all entries and rules, not just those inside it.
    requests.push_back({span.start, span.end, session.entries, session.argumentRules});
  }
  std::optional<CodeTrace> trace =
      TraceCode(session.image, session.userMarked, requests, cancelled);
  if (!trace) return std::nullopt;
  // The session changes only after TraceCode returns a trace, so a cancelled run leaves marks,
  // texts and traced as they were.
  ApplyTrace(*trace, session.image, session.userMarked);
  session.tracedTexts = TextAddresses(*trace);
  session.traced = true;
  return trace;
}

bool HasNames(const Session& session) { return session.traced || !session.labels.empty(); }

ListingNames ListingNamesOf(const Session& session, const std::vector<ListedSpan>& spans) {
  // The export's own labels are asked for only after a trace has told code from data.
  return ListingNames(session.image, spans, session.exportLabels, session.labels,
                      session.traced ? OwnLabels::Yes : OwnLabels::No);
}

namespace {

// "; from $8003 $8010" on each item of the span that another item refers to.
void CommentReferencesIn(Session& session, const ListedSpan& span,
                         const AddressReferences& references) {
  ForEachItem(session.image, span.start, span.end, [&](const Item& item) {
    // Referrers to any byte of the item count, since the range is [address, address + length).
    const std::vector<uint16_t> referrers =
        references.To(item.address, uint32_t{item.address} + item.length);
    if (referrers.empty()) return true;
    std::string text = "from";
    for (const uint16_t from : referrers) text += " " + HexWord(from);
    // Alone it reads "; from $8003", as a comment typed with its blank.
    std::string& comment = session.comments[item.address];
    // Example: an item at $8000 reached from $8003 and $8010 gets " from $8003 $8010", or " loop |
    // from $8003 $8010" behind an existing " loop".
    comment = comment.empty() ? " " + text : comment + " | " + text;
    return true;
  });
}

}  // namespace

void CommentReferences(Session& session) {
  const std::vector<ListedSpan> spans = ListedSpansOf(session);
  // One reference table covers every span, so references from one span into another are found.
  const AddressReferences references(session.image, spans);
  for (const ListedSpan& span : spans) CommentReferencesIn(session, span, references);
}

AddressSet TextsOf(const Session& session) { return session.tracedTexts | session.userTexts; }

ExportOptions ExportOptionsOf(const Session& session, Dialect dialect, const AddressSet& texts) {
  // The options hold pointers into the session and to texts, so both must outlive them; callers
  // keep texts as a local for the whole call.
  ExportOptions options{dialect, session.exportLabels, &session.comments, &texts,
                        &session.labels};
  options.whereFromComments = session.whereFromComments;
  return options;
}

bool WriteSessionSource(const Session& session, Dialect dialect, const ByteWriter& write) {
  const AddressSet texts = TextsOf(session);
  return WriteSource(write, session.image, ListedSpansOf(session),
                     ExportOptionsOf(session, dialect, texts));
}

SymbolTable ExportedSymbols(const Session& session, Dialect dialect) {
  const AddressSet texts = TextsOf(session);
  SymbolTable symbols;
  for (const ExportedLabel& label : ExportLabels(session.image, ListedSpansOf(session),
                                                 ExportOptionsOf(session, dialect, texts))) {
    symbols[label.address].push_back(label.name);
  }
  return symbols;
}

Project ProjectOf(const Session& session, const std::string& projectPath) {
  Project project;
  project.imagePath = ImagePathInProject(session.load.path, projectPath);
  project.imageSize = session.load.size;
  project.imageSha256 = session.load.sha256;
  project.loader = session.load.container;
  project.start = session.start;
  project.format = session.format;
  project.userMarks = MarkRuns(session.image, session.userMarked);
  AddressSet traced;
  // An address counts as traced when the user did not mark it and its mark is not code, so the
  // trace's marks are saved apart from the user's.
  for (uint32_t address = 0; address < traced.size(); ++address) {
    traced[address] = !session.userMarked[address] && session.image.marks[address] != MarkCode;
  }
  project.tracedMarks = MarkRuns(session.image, traced);
  project.texts = AddressRuns(session.tracedTexts);
  project.userTexts = AddressRuns(session.userTexts);
  project.entries = session.entries;
  project.arguments = session.argumentRules;
  project.labels = session.labels;
  project.comments = session.comments;
  return project;
}

void TakeProject(Session& session, const Project& project) {
  EmptyMemory(session);
  session.start = project.start;
  session.format = project.format;
  session.image.ClearMarks();
  session.userMarked.reset();
  // Marks are applied to a cleared image; user marks also fill userMarked.
  ApplyMarkedRanges(project.userMarks, session.image, session.userMarked);
  AddressSet traced;
  // The traced set is thrown away: only the marks in the image are needed, and keeping them out of
  // userMarked leaves them the trace's.
  ApplyMarkedRanges(project.tracedMarks, session.image, traced);
  session.tracedTexts = AddressesIn(project.texts);
  // A project keeps what a trace found, not that one ran: the marks or texts it holds say so.
  session.traced = !project.tracedMarks.empty() || !project.texts.empty();
  session.userTexts = AddressesIn(project.userTexts);
  session.entries = project.entries;
  session.argumentRules = project.arguments;
  session.labels = project.labels;
  session.comments = project.comments;
}

std::string ImageDifference(const Project& project, const FileStart& image) {
  // Size is checked first, so a different size gives "is 1024 bytes, the project says 2048."
  // rather than the digest message.
  if (image.size != project.imageSize) {
    return "is " + std::to_string(image.size) + " bytes, the project says " +
           std::to_string(project.imageSize) + ".";
  }
  if (image.sha256 != project.imageSha256) {
    return "has changed: its SHA-256 differs from the project's.";
  }
  return "";
}

std::optional<std::string> ImportSymbols(Session& session, std::string_view text,
                                         const std::string& path) {
  std::string error;
  if (!ReadSymbolText(text, session.labels, error)) return error;
  // The path is recorded only when the whole file was read.
  session.symbolFilesRead.push_back(path);
  return std::nullopt;
}

std::optional<uint16_t> AddressNamed(const SymbolTable& symbols, std::string_view name) {
  // Every name of every address is searched; the lowest address with the name wins.
  for (const auto& [address, names] : symbols) {
    for (const std::string& known : names) {
      if (known == name) return address;
    }
  }
  return std::nullopt;
}

void NameAddress(Session& session, uint16_t address, const std::string& name) {
  std::vector<std::string>& names = session.labels[address];
  if (names.empty()) {
    names.push_back(name);
  } else if (names.front() != name) {
    // Any later copy of the name is removed before it replaces the first: [A, B, C] named C
    // becomes [C, B], with no duplicate.
    std::erase(names, name);
    names.front() = name;
  }
}

void UnnameAddress(Session& session, uint16_t address) {
  const auto named = session.labels.find(address);
  if (named == session.labels.end()) return;
  std::vector<std::string>& names = named->second;
  names.erase(names.begin());
  // An address left with no names is removed, so the table never keeps an empty list.
  if (names.empty()) session.labels.erase(named);
}
