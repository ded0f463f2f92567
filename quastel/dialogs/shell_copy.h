// The file copy of the context commands: it replaces an existing target without asking and shows
// no error of its own.
#pragma once

bool shellCopy(const char *source, const char *target);
