// Writing a converted song's bytes to its file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes as the whole file at path, under a temporary name renamed into place once whole:
// on failure (or if the program ends first) nothing changes under path, and error is set.
bool writeFileBytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error);
