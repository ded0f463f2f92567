// A component for the host's tests: a sine-tone converter for ".sine" files, settings, and a probe
// that sends every group of host messages and writes what came back to a log.
#pragma once

#include <string>

// Appends "key=value" to the file named by STUDIO_TEST_COMPONENT_LOG (nothing when unset).
void logLine(const std::string &key, const std::string &value);

// Sends the host messages of every group and logs their answers.
void runHostProbe();
