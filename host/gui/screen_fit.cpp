#include "host/gui/screen_fit.h"

#include <algorithm>

namespace host {

namespace {

// One axis: the length within the free span, and the start that keeps it there.
void fitAxis(int &start, int &length, int minimum, int freeStart, int freeLength) {
    length = std::max(minimum, std::min(length, freeLength));
    int last = freeStart + freeLength - length;
    start = length >= freeLength ? freeStart : std::clamp(start, freeStart, last);
}

} // namespace

QRect fittedToScreen(QRect wanted, QSize minimum, QRect available) {
    if (available.isEmpty())
        return QRect(wanted.topLeft(), wanted.size().expandedTo(minimum));
    int x = wanted.x(), y = wanted.y(), width = wanted.width(), height = wanted.height();
    fitAxis(x, width, minimum.width(), available.x(), available.width());
    fitAxis(y, height, minimum.height(), available.y(), available.height());
    return QRect(x, y, width, height);
}

} // namespace host
