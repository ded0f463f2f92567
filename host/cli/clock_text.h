// Song times as the window and the progress line show them: m:ss, and h:mm:ss from an hour on.
#pragma once

#include <string>

namespace host {

// Whole seconds of a length, rounded to the nearest (as --info shows lengths).
long roundedSeconds(long ms);

// The seconds as m:ss, or h:mm:ss from an hour on; negative counts as 0.
std::string clockText(long seconds);

// A song length as the playlist shows it; empty when it is not known (negative).
std::string lengthClockText(long ms);

} // namespace host
