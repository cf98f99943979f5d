// A session as if the benchmarks' 64 KiB image of random bytes had been loaded at 0.
#pragma once

#include "tests/common/random_image.h"
#include "workspace/session.h"

inline void LoadRandomImage(Session& session) {
  FileStart file;
  file.outcome = ReadOutcome::Read;
  file.bytes = MakeRandomImage();
  file.size = file.bytes.size();
  session.start = 0;
  TakeImage(session, "random.bin", file);
}
