#pragma once
// Where the program keeps its own files, and where it puts the files it writes for the user.
#include <string>

std::string configDir();     // the user's configuration folder joined with the program ID
std::string dataPath();      // configDir / "data.json"
std::string backupDir();     // configDir / "backups"
std::string documentsDir();  // the user's Documents folder
std::string outputDir();     // documentsDir / the output folder name; created on every call
