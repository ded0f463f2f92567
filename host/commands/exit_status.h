// The exit statuses of a run.
#pragma once

namespace host {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;      // something could not be done
constexpr int EXIT_USAGE = 2;       // the command line is wrong
constexpr int EXIT_BY_SIGNAL = 128; // plus the signal's number, as the shell reports it

} // namespace host
