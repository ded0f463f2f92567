// Texts handed to the system's dialogs go through the runtime's encoded strings to the system's
// native encoding; a text that cannot be converted is passed on as it is.
#pragma once

#include <string>

std::string nativeText(const char *text);
