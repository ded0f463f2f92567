// The folder part of a path.
#include "launcher/program_folder.h"

#include <unistd.h>

std::string folderOf(const std::string &path) {
    size_t slash = path.rfind('/');
    // "/opt/bin/studio" gives "/opt/bin"; "/studio" gives an empty text, just as a bare name does.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string kernelFolderOf(const std::string &programFolder) {
    if (access((programFolder + "/libzentil.so").c_str(), F_OK) == 0)
        return programFolder;
    std::string installed = programFolder + "/../lib/studio";
    if (access((installed + "/libzentil.so").c_str(), F_OK) == 0)
        return installed;
    // With no kernel in either place, the later load fails with an error naming this folder.
    return programFolder;
}
