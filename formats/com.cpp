// A CP/M program: the whole file loads at $0100, where the CCP jumps to it. The program runs in
// the TPA, from $0100 up to the BDOS; however small a system is, its BDOS entry and BIOS keep at
// least the top page, so a program that reaches $FF00 runs on no CP/M machine.
#include "formats/readers.h"

namespace formats_detail {

namespace {
constexpr uint16_t LoadAddress = 0x0100;
constexpr std::size_t LargestProgram = 0xFF00 - LoadAddress;
}  // namespace

ContainerResult ReadCom(Bytes bytes) {
  if (bytes.empty()) return Refusal("not a CP/M program: the file is empty");
  if (bytes.size() > LargestProgram) {
    return Refusal("not a CP/M program: " + std::to_string(bytes.size()) +
                   " bytes from $0100 reach past the TPA, which ends below $FF00 (at most " +
                   std::to_string(LargestProgram) + " bytes)");
  }
  ContainerImage image;
  image.segments.push_back({LoadAddress, {bytes.begin(), bytes.end()}});
  image.entries.push_back(LoadAddress);
  return image;
}

}  // namespace formats_detail
