// The engine's line layouts beside the reference decoder's.
#pragma once

#include "engine/listing_line.h"
#include "fuzz/reference_decoder.h"

struct LayoutPair {
  LineFormat engine;
  reference::Layout reference;
};

constexpr LayoutPair Layouts[] = {
    {FormatNoBytes, reference::Layout::NoBytes},
    {FormatBytesAsComments, reference::Layout::BytesAsComments},
    {FormatBytesAfterAddress, reference::Layout::BytesAfterAddress},
};

inline reference::Layout ReferenceLayout(LineFormat format) {
  for (const LayoutPair& layout : Layouts) {
    if (layout.engine == format) return layout.reference;
  }
  return reference::Layout::NoBytes;  // not reached: every format is in the table
}
