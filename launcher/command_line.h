// The command line handed to the host kernel: the program's arguments joined into one text.
#pragma once

#include <string>

// Joins the arguments with single spaces. An argument that is empty or holds white space or a
// double quote is put in double quotes, an inner quote written as \", so the kernel can split
// the text back into the same arguments.
std::string joinCommandLine(int argc, const char *const *argv);
