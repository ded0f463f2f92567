// The folder of the program file.
#pragma once

#include <string>

// The path cut at its last '/' (no trailing separator); empty when the path has none.
std::string folderOf(const std::string &path);
