// The text of --help and of --version.
#pragma once

#include <string>

namespace host {

std::string usageText();

// "studio VERSION" and a line break.
std::string versionText();

} // namespace host
