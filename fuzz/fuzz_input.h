// Reading a fuzz input as a sequence of choices, and filling memory from a few of them: the
// inputs stay small while the images they make cover all 64 KiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Past the end every byte reads as 0.
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  uint32_t Long() {
    const uint16_t low = Word();
    return low | uint32_t{Word()} << 16;
  }
  // The next count bytes, fewer when the input ends first.
  std::span<const uint8_t> Take(std::size_t count) {
    const std::size_t taken = count < Left() ? count : Left();
    const std::span<const uint8_t> bytes(data_ + position_, taken);
    position_ += taken;
    return bytes;
  }
  std::span<const uint8_t> Rest() { return Take(Left()); }
  std::size_t Left() const { return size_ - position_; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// A small, fast generator (xorshift32) whose numbers depend on nothing but the seed, so that a
// saved input makes the same image on every run.
class FillNumbers {
 public:
  explicit FillNumbers(uint32_t seed) : state_(seed | 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }

 private:
  uint32_t state_;
};
