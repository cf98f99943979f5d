// Reading and writing the files the user chose, telling the user in a message box, under the
// command's title, when it could not be done.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "workspace/session.h"

// True when the file was written; otherwise says why not: "Create error:", "Write protected:"
// or "Write error:" and the path.
bool ReportWrite(std::string_view title, WriteOutcome outcome, const std::string& path);

// Tells what a load has to tell: "Open error:" or "Read timeout:" and the path, or "End of
// memory", under the title "Load file".
void ReportLoad(LoadNotice notice, std::string_view path);

// What a command writes: the project file may be written over by Save project alone.
enum class WrittenFile { Project, Other };

// True, once "Input file, not replaced:" and the path have been shown, when the file at path is
// one the session has read: the image, an imported symbol file, or the project for any command
// but Save project. Links and hard links lead to the same file.
bool RefuseInputFile(const Session& session, std::string_view title, const std::string& path,
                     WrittenFile written);

// The whole of a text file (a project, a symbol file); nothing once "Open error:" or
// "File too big:" and the path have been shown.
std::optional<std::string> ReadTextFile(std::string_view title, const std::string& path);
