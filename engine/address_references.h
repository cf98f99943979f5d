// Who refers to an address: every item of a listed span that jumps to, calls, restarts to, loads
// from, stores to or names it (LD rr,nn, DEFW), as an index sorted by the address referred to.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/memory_image.h"

class AddressReferences {
 public:
  // The items of each span; one that the end of its span cuts off names nothing.
  AddressReferences(const MemoryImage& image, std::span<const ListedSpan> spans);

  // The addresses of the items that refer to an address from first up to, not including, stop,
  // in address order, each once.
  std::vector<uint16_t> To(uint32_t first, uint32_t stop) const;

 private:
  struct Reference {
    uint16_t target;
    uint16_t from;
    auto operator<=>(const Reference&) const = default;
  };
  std::vector<Reference> references_;  // sorted
};
