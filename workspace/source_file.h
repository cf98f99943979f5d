// An exported source written out, for the batch tool and the "Export source..." command alike.
#pragma once

#include <span>

#include "engine/memory_image.h"
#include "engine/source_export.h"
#include "platform/platform.h"

// The source of the pieces, each line followed by CR LF as the listing's lines are, through
// write in large parts; false when a write failed.
bool WriteSource(const ByteWriter& write, const MemoryImage& image,
                 std::span<const ListedSpan> pieces, const ExportOptions& options);
