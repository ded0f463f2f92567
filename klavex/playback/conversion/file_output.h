// Writing a converted song's bytes to its file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes as the whole file at path; on failure removes what was written and sets error.
bool writeFileBytes(const std::string &path, const std::vector<uint8_t> &bytes, std::string &error);
