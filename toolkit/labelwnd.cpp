/*
 * Draws the caption strip and shortens the client area by its height, both governed by showLabel.
 */
#include "toolkit/labelwnd.h"

#include "toolkit/skin.h"

void LabelWnd::setShowLabel(bool show) {
    if (showLabel == show)
        return;
    showLabel = show;
    // The window keeps its size but its client area changes, so the resize hook is run by hand to
    // let subclasses lay out again.
    onResize();
    invalidate();
}

int LabelWnd::getLabelHeight() const {
    return showLabel ? platform::Surface::measureText("Ag", LABEL_FONT_SIZE).height + 2 : 0;
}

platform::Rect LabelWnd::getClientRect() const {
    platform::Rect client = BaseWnd::getClientRect();
    client.top += getLabelHeight();
    // A window shorter than the strip gets an empty client area, not an inverted one.
    if (client.top > client.bottom)
        client.top = client.bottom;
    return client;
}

int LabelWnd::onPaint(platform::Surface &canvas) {
    BaseWnd::onPaint(canvas);
    if (!showLabel)
        return 1;
    // Uses the base rectangle, because this class's own already leaves the strip out.
    platform::Rect strip = BaseWnd::getClientRect();
    strip.bottom = strip.top + getLabelHeight();
    canvas.fillRect(strip, skin::colour("common.labelwnd.background"));
    canvas.drawText(getName(), {strip.left + 2, strip.top + 1}, LABEL_FONT_SIZE,
                    skin::colour("common.labelwnd.foreground", platform::Colour::rgb(0xFFFFFF)));
    return 1;
}
