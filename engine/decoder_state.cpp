/*
 * Defines the shared memory image, the mark of each address and the decoder registers that the
 * header's inline fetches read and advance; ResetDecoderState clears the registers before a run.
 */
#include "engine/decoder_state.h"

std::array<uint8_t, 65536> MemoryImage{};
std::array<uint8_t, 65536> MarkMap{};

uint16_t Pc = 0;
uint16_t LineStart = 0;
uint8_t IndexMode = IndexNone;
uint8_t Displacement = 0;
FetchedBytes ByteTrail;
bool PcWrapped = false;

// Every address becomes MarkCode, so all byte and word marks are dropped.
void ClearMarks() { MarkMap.fill(MarkCode); }

void ResetDecoderState() {
  Pc = 0;
  LineStart = 0;
  IndexMode = IndexNone;
  Displacement = 0;
  ByteTrail.clear();
  PcWrapped = false;
}
