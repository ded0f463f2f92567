// The process atom table: a small process-wide set of names.
#pragma once

void addProcessAtom(const char *name);
// Removes one addition of the name.
void deleteProcessAtom(const char *name);
bool findProcessAtom(const char *name);
