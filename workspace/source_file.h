// An exported source written out, for the batch tool and the "Export source..." command alike.
#pragma once

#include <cstdint>

#include "engine/memory_image.h"
#include "engine/source_export.h"
#include "platform/platform.h"

// Each line of the source followed by CR LF, as the listing's lines are, through write in
// large pieces; false when a write failed.
bool WriteSource(const ByteWriter& write, const MemoryImage& image, int32_t start, int32_t end,
                 const ExportOptions& options);
