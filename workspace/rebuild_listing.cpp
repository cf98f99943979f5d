#include "engine/decoder_state.h"
#include "engine/range_driver.h"
#include "platform/platform.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

// The range ends where the last load's bytes end, so a program loaded high is listed in full
// and a whole 64 KiB image is listed through $FFFF.
void RebuildListing() {
  if (LoadResult < 0) return;  // nothing read: keep the user's listing and its comments
  ListingClear();
  ByteTrail.clear();
  if (StartAddress < 0 || StartAddress >= LoadEnd) return;
  DisassembleRange(StartAddress, LoadEnd);
}
