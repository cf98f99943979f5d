// Feeding a FIFO from a test: the program under test must see a writer that comes and goes once.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Opens the FIFO for writing once a reader has opened it, writes the bytes and closes it; gives
// up after a few seconds without a reader.
inline void FeedFifo(const std::filesystem::path& fifo, const std::string& bytes) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) {
      EXPECT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      close(writer);
      return;
    }
    usleep(10000);
  }
  ADD_FAILURE() << "no reader opened " << fifo;
}
