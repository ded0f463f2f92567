// A window's place fitted to the screen it opens on: never smaller than what its controls need,
// never larger than the screen's free area (unless its controls need more), and moved onto it.
#pragma once

#include <QRect>
#include <QSize>

namespace host {

QRect fittedToScreen(QRect wanted, QSize minimum, QRect available);

} // namespace host
