// Where the program keeps what it writes for the user beyond the data folder: the user's local
// application data folder, KNVUtil\Recovery\ in it.
#pragma once

#include <string>

namespace knv {

// The folder, ending in a path separator; empty when the system names no such folder.
std::string RecoveryFolderPath();

} // namespace knv
