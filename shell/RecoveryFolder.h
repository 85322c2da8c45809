// Where the program keeps what it writes for the user beyond the data folder: the user's local
// application data folder, KNVUtil\Recovery\ in it.
#pragma once

#include <string>

namespace knv {

// The folder, ending in a path separator; empty when the system names no such folder.
std::string RecoveryFolderPath();

// The recovery folder inside a local application data folder as the system names it.
#ifdef _WIN32
std::string RecoveryFolderIn(const std::wstring& localAppData);
#else
std::string RecoveryFolderIn(const std::string& localAppData);
#endif

} // namespace knv
