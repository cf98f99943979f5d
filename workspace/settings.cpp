/*
 * Defines the session globals that settings.h declares, with their start values, and
 * ResetSettings, which sets every one of them back to those values and points the file requesters
 * at the given directory.
 */
#include "workspace/settings.h"

MemoryImage Image;
AddressSet UserMarked;
std::vector<uint16_t> EntryPoints;
std::vector<CallArguments> ArgumentRules;
AddressSet TracedTexts;
LineFormat ListingFormat = FormatBytesAfterAddress;
int32_t StartAddress = 0;
int32_t LoadResult = LoadNone;
int32_t LoadEnd = 0;
std::string ImagePath;
uint64_t ImageSize = 0;
std::string ImageSha256;
std::vector<std::string> SymbolFilesRead;
std::string LastDirectory;
std::string LastFindText;
CommentMap Comments;
SymbolTable Labels;
bool KeepComments = false;
bool WhereFromComments = false;
std::string ProjectPath;

void ResetSettings(const std::string& currentDirectory) {
  Image = MemoryImage{};
  Image.ClearMarks();
  UserMarked.reset();
  EntryPoints.clear();
  ArgumentRules.clear();
  TracedTexts.reset();
  ListingFormat = FormatBytesAfterAddress;
  StartAddress = 0;
  LoadResult = LoadNone;
  LoadEnd = 0;
  ImagePath.clear();
  ImageSize = 0;
  ImageSha256.clear();
  SymbolFilesRead.clear();
  LastFindText.clear();
  Comments.clear();
  Labels.clear();
  KeepComments = false;
  WhereFromComments = false;
  ProjectPath.clear();
  LastDirectory = currentDirectory;
  // Adds a '/' unless the directory already ends in '/' or '\': "/home/u" becomes "/home/u/", and
  // an empty directory becomes "/".
  if (LastDirectory.empty() || (LastDirectory.back() != '/' && LastDirectory.back() != '\\')) {
    LastDirectory += '/';
  }
}
