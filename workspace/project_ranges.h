// The marks and address sets of a session as the ranges a project file keeps, and back.
#pragma once

#include <vector>

#include "engine/memory_image.h"
#include "workspace/project_file.h"

// The addresses of which, in runs of one mark, by address.
std::vector<MarkedRange> MarkRanges(const MarkMap& marks, const AddressSet& which);
// The addresses of the set in runs, by address.
std::vector<AddressRange> AddressRanges(const AddressSet& addresses);

// Sets the marks of the ranges in marks and their addresses in marked.
void ApplyMarkRanges(const std::vector<MarkedRange>& ranges, MarkMap& marks, AddressSet& marked);
AddressSet AddressesOf(const std::vector<AddressRange>& ranges);
