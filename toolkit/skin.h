// Skin images and colours by id ("studio.seekbar.left", "studio.textBar.text"). The toolkit's
// default skin is built in from toolkit/skin/: one PNG file per image, named <id>.png, and
// colours.txt with one "<id> = #RRGGBB" line per colour.
#pragma once

#include "platform/surface/surface.h"

namespace skin {

// The image, or null when the skin has none of that id. Images are decoded once and live as long
// as the process.
const platform::Surface *image(const char *id);
// The colour, or fallback when the skin has none of that id.
platform::Colour colour(const char *id, platform::Colour fallback = platform::Colour::rgb(0));

} // namespace skin
