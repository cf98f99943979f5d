// The state the whole disassembler works on: the 64 KiB memory image, the mark of every address,
// and the decoder's registers. Every decoder reads memory through the fetches declared here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

enum Mark : uint8_t { MarkCode = 0, MarkByte = 1, MarkWord = 2 };
enum IndexModeValue : uint8_t { IndexNone = 0, IndexIX = 2, IndexIY = 3 };

extern std::array<uint8_t, 65536> MemoryImage;
extern std::array<uint8_t, 65536> MarkMap;

extern uint16_t Pc;             // address of the next byte to fetch; wraps from $FFFF to $0000
extern uint16_t LineStart;      // address of the first byte of the item being decoded
extern uint8_t IndexMode;       // IndexNone, or IndexIX / IndexIY after a DD / FD prefix
extern uint8_t Displacement;    // the last index displacement, as fetched
extern std::string ByteTrail;   // "01 34 12 ": every byte fetched since the last line
extern bool PcWrapped;          // a fetch of this run went past $FFFF

void ClearMarks();
void ResetDecoderState();

uint8_t FetchByte();
uint16_t FetchWord();
void FetchDisplacement();
int SignExtend(uint8_t byte);
