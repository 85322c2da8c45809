// Where the program keeps what it writes for the user beyond the data folder: the user's local
// application data folder, KNVUtil\Recovery\ in it.
#pragma once

#include "system/SystemPath.h"

namespace knv {

// The folder, ending in a path separator, as the system names it; empty when the system names
// no such folder.
TSystemPath RecoveryFolderPath();

// The recovery folder inside a local application data folder as the system names it.
TSystemPath RecoveryFolderIn(const TSystemPath& localAppData);

} // namespace knv
