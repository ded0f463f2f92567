// The folder of the program file.
#pragma once

#include <string>

// The path cut at its last '/' (no trailing separator); empty when the path has none.
std::string folderOf(const std::string &path);

// The folder of the host kernel and its components: the program's own folder when it holds
// libzentil.so (the build tree), else <program folder>/../lib/studio when that holds it (the
// installed tree: bin/studio beside lib/studio/), else the program's folder.
std::string kernelFolderOf(const std::string &programFolder);
