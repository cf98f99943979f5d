// Where the statements of an exported source are reached from: for each statement that the
// items of the range name (the ones that carry a label), the places that name it, as a reader
// finds them in the source: the nearest label at or above the referring item, and how many
// bytes further on it starts ("L8000+3").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/memory_image.h"
#include "engine/source_labels.h"

// By the address of the statement referred to, its referrers in address order. A statement
// that only refers to itself (DJNZ to its own address) is not listed as its own referrer.
using Referrers = std::map<uint16_t, std::vector<std::string>>;

Referrers FindReferrers(const MemoryImage& image, int32_t start, int32_t end, LabelChoice choice,
                        const SourceLabels& labels);
