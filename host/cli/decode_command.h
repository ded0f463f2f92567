// "studio decode RECORDING -o SONG.pc": Pianocorder songs read back from a recorded tape signal by
// the player component's tape decoder, with a progress line and the decoder's summary.
#pragma once

#include "host/api/service_registry.h"
#include "host/cli/console.h"

#include <string>
#include <vector>

namespace host {

struct DecodeRequest {
    std::string recording;
    std::string output; // .pc or .mid; several songs become numbered files
    bool halfSpeed = false;
    bool help = false;
};

// As takeConvertCommand, for a first argument "decode".
bool takeDecodeCommand(std::vector<std::string> &arguments, DecodeRequest &request, std::string &error);

std::string decodeUsageText();

// progressShown: draw the progress line (a terminal, and not -q).
int runDecodeCommand(ServiceRegistry &services, Console &console, const DecodeRequest &request,
                     bool progressShown);

} // namespace host
