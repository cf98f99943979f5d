// What each line lists and what each address holds, for the colours of the list and the memory
// map. The trace's marks and texts, the user's marks and the entry points are read as they
// were when the listing was made.
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "workspace/workspace.h"

namespace {

// An address the user marked shows as the user's, whatever the mark: the trace takes it as
// fact.
MapRole RoleOf(const Session& session, uint32_t address) {
  if (session.userMarked[address]) return MapRole::UserMark;
  if (session.tracedTexts[address]) return MapRole::Text;
  if (session.image.marks[address] != MarkCode) return MapRole::Data;
  return MapRole::Code;
}

LineKind KindOf(MapRole role) {
  switch (role) {
    case MapRole::UserMark: return LineKind::UserMark;
    case MapRole::Text: return LineKind::Text;
    case MapRole::Data: return LineKind::Data;
    case MapRole::NotLoaded:
    case MapRole::Code: break;
  }
  return LineKind::Code;
}

std::vector<LineKind> LineKinds(const Desktop& desktop) {
  const Session& session = desktop.session;
  AddressSet entries;
  for (uint16_t entry : session.entries) entries.set(entry);
  std::vector<LineKind> kinds;
  kinds.reserve(desktop.rows.size());
  for (const ListingRow& row : desktop.rows) {
    kinds.push_back(entries[row.address] ? LineKind::EntryPoint
                                         : KindOf(RoleOf(session, row.address)));
  }
  return kinds;
}

std::vector<MapRole> MapRoles(const Session& session) {
  std::vector<MapRole> roles(MemorySize, MapRole::NotLoaded);
  for (const ListedSpan& span : ListedSpansOf(session)) {
    for (uint32_t address = span.start; address < static_cast<uint32_t>(span.end); ++address) {
      roles[address] = RoleOf(session, address);
    }
  }
  return roles;
}

bool HoldsMoreThanCode(const std::vector<MapRole>& roles) {
  return std::ranges::any_of(
      roles, [](MapRole role) { return role != MapRole::NotLoaded && role != MapRole::Code; });
}

}  // namespace

void ShowPicture(Desktop& desktop) {
  if (!desktop.pictured) return;
  ListingSetKinds(LineKinds(desktop));
  std::vector<MapRole> roles = MapRoles(desktop.session);
  if (!desktop.memoryMapShown && !HoldsMoreThanCode(roles)) return;
  desktop.memoryMapShown = true;
  ShowMemoryMap(std::move(roles));
}
