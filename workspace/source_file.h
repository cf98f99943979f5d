// An exported source written to a stream, for the batch tool and the "Export source..."
// command alike.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/memory_image.h"
#include "engine/source_export.h"

// Each line of the source followed by CR LF, as the listing's lines are; false when a write
// failed.
bool WriteSource(std::FILE* file, const MemoryImage& image, int32_t start, int32_t end,
                 const ExportOptions& options);
