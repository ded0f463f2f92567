/*
 * A slider that keeps its position from 0 to MAX_POSITION, counted from the left or the top. A
 * vertical slider turns the value round for its callers, so their 0 is at the bottom. A press
 * starts a drag, moves turn pointer pixels into positions, and a release or a cancel ends it, each
 * reporting through notifyPosition. getThumbRect maps a position to pixels and onMouseMove maps
 * pixels back, so the two must agree on track and thumb length.
 */
#include "toolkit/slider.h"

#include <algorithm>

#include "toolkit/skin.h"

namespace {

constexpr const char *THUMB_COLOUR = "studio.slider.thumb";

int index(SliderWnd::Image part) {
    return static_cast<int>(part);
}

} // namespace

// Values out of range are clamped. On a vertical slider 0 is stored as MAX_POSITION, which draws
// the thumb at the bottom, and getPosition turns it back to 0.
void SliderWnd::setPosition(int32_t p, int notify) {
    p = std::clamp<int32_t>(p, 0, MAX_POSITION);
    position = vertical ? MAX_POSITION - p : p;
    if (notify != 0)
        notifyPosition(SliderNotify::moved);
    invalidate();
}

int32_t SliderWnd::getPosition() const {
    return vertical ? MAX_POSITION - position : position;
}

void SliderWnd::setEnabled(bool flag) {
    if (enabled == flag)
        return;
    enabled = flag;
    invalidate();
}

// The stored position is not converted, so a change of direction makes getPosition answer
// MAX_POSITION less the former value. Choose the direction before setting a position, and before
// init, where the default cap images are picked by it.
void SliderWnd::setVertical(bool flag) {
    vertical = flag;
    invalidate();
}

void SliderWnd::setCenterThumb(bool flag) {
    centerThumb = flag;
    invalidate();
}

void SliderWnd::setThumbCrossOffset(int offset) {
    thumbCrossOffset = offset;
    invalidate();
}

void SliderWnd::setThumbOverCaps(bool flag) {
    thumbOverCaps = flag;
    invalidate();
}

void SliderWnd::setImage(Image part, const char *id) {
    images[index(part)].setValue(id);
    invalidate();
}

const char *SliderWnd::getImage(Image part) const {
    return images[index(part)].getValueSafe();
}

int SliderWnd::onInit() {
    BaseWnd::onInit();
    // Only parts still without an id get a default, so images chosen before init are kept. The
    // background and the hover thumb have no default.
    auto setDefault = [this](Image part, const char *id) {
        if (images[index(part)].isempty())
            images[index(part)].setValue(id);
    };
    setDefault(Image::nearCap, vertical ? "studio.seekbar.top" : "studio.seekbar.left");
    setDefault(Image::track, "studio.seekbar.middle");
    setDefault(Image::farCap, vertical ? "studio.seekbar.bottom" : "studio.seekbar.right");
    setDefault(Image::thumb, "studio.seekbar.button.nonpressed");
    setDefault(Image::thumbPressed, "studio.seekbar.button.pressed");
    return 1;
}

// The normal thumb image sets the size for all states; pressed and hover images are stretched to
// it.
platform::Size SliderWnd::thumbSize() const {
    if (const platform::Surface *thumb = skin::image(getImage(Image::thumb)))
        return {thumb->width(), thumb->height()};
    return {DEFAULT_THUMB_SIZE, DEFAULT_THUMB_SIZE};
}

int SliderWnd::imageLength(Image part) const {
    const platform::Surface *image = skin::image(getImage(part));
    if (image == nullptr)
        return 0;
    return vertical ? image->height() : image->width();
}

// The stretch the thumb runs along. Vertical sliders use the full height, caps included.
// Horizontal ones leave the caps out unless thumbOverCaps is set: a client from 0 to 200 with caps
// of 10 gives start 10 and length 180.
SliderWnd::Track SliderWnd::track() const {
    platform::Rect client = getClientRect();
    if (vertical)
        return {client.top, client.height()};
    int start = client.left;
    int end = client.right;
    if (!thumbOverCaps) {
        start += imageLength(Image::nearCap);
        end -= imageLength(Image::farCap);
    }
    return {start, end - start};
}

platform::Rect SliderWnd::getThumbRect() const {
    platform::Rect client = getClientRect();
    platform::Size thumb = thumbSize();
    platform::Rect rect;
    if (!vertical) {
        Track along = track();
        // Travel is the track less the thumb, in 64 bits so that multiplying by the position
        // cannot overflow. With start 10, length 180 and a thumb of 20 it is 160, and half of
        // MAX_POSITION puts the left edge at 90.
        int64_t travel = std::max(0, along.length - thumb.width);
        rect.left = along.start + static_cast<int>(travel * position / MAX_POSITION);
        rect.right = rect.left + thumb.width;
        // When the track is shorter than the thumb, travel is 0 and the thumb could stick out on
        // the right; it is pushed back to the client edge.
        if (rect.right > client.right) {
            rect.right = client.right;
            rect.left = rect.right - thumb.width;
        }
        if (centerThumb) {
            // The same gap is taken from both sides, so an odd difference stretches the thumb by a
            // pixel: height 25 with a thumb of 20 gives a gap of 2 and a thumb 21 high.
            int gap = (client.height() - thumb.height) / 2;
            rect.top = client.top + gap;
            rect.bottom = client.bottom - gap;
        } else {
            rect.top = client.top + thumbCrossOffset;
            rect.bottom = rect.top + thumb.height;
        }
    } else {
        int64_t travel = std::max(0, client.height() - thumb.height);
        rect.top = client.top + static_cast<int>(travel * position / MAX_POSITION);
        rect.bottom = rect.top + thumb.height;
        if (centerThumb) {
            int edge = (client.width() - thumb.width) / 2;
            rect.left = client.left + thumbCrossOffset + edge;
            rect.right = client.right + thumbCrossOffset - edge;
        } else {
            rect.left = client.left + thumbCrossOffset;
            rect.right = rect.left + thumb.width;
        }
    }
    return rect;
}

int SliderWnd::onPaint(platform::Surface &canvas) {
    BaseWnd::onPaint(canvas);
    platform::Rect client = getClientRect();
    // A missing image or an empty area is skipped. A cap without an image also has length 0, so
    // the track picture then reaches the edge.
    auto draw = [&canvas](const platform::Surface *image, const platform::Rect &where) {
        if (image != nullptr && !where.isEmpty())
            canvas.stretchBlit(*image, image->rect(), where);
    };
    draw(skin::image(getImage(Image::background)), client);
    int nearLength = imageLength(Image::nearCap);
    int farLength = imageLength(Image::farCap);
    if (!vertical) {
        draw(skin::image(getImage(Image::nearCap)),
             {client.left, client.top, client.left + nearLength, client.bottom});
        draw(skin::image(getImage(Image::track)),
             {client.left + nearLength, client.top, client.right - farLength, client.bottom});
        draw(skin::image(getImage(Image::farCap)),
             {client.right - farLength, client.top, client.right, client.bottom});
    } else {
        draw(skin::image(getImage(Image::nearCap)),
             {client.left, client.top, client.right, client.top + nearLength});
        draw(skin::image(getImage(Image::track)),
             {client.left, client.top + nearLength, client.right, client.bottom - farLength});
        draw(skin::image(getImage(Image::farCap)),
             {client.left, client.bottom - farLength, client.right, client.bottom});
    }
    // Tries the pressed image, then hover, then normal, and fills a plain rectangle if the skin
    // has none of them.
    const platform::Surface *thumb = nullptr;
    if (dragging)
        thumb = skin::image(getImage(Image::thumbPressed));
    if (thumb == nullptr && hover)
        thumb = skin::image(getImage(Image::thumbHover));
    if (thumb == nullptr)
        thumb = skin::image(getImage(Image::thumb));
    platform::Rect thumbRect = getThumbRect();
    if (thumb != nullptr)
        draw(thumb, thumbRect);
    else
        canvas.fillRect(thumbRect, skin::colour(THUMB_COLOUR, platform::Colour::rgb(0xC0C0C0)));
    return 1;
}

int SliderWnd::onLeftButtonDown(int x, int y) {
    if (!enabled)
        return 0;
    dragging = true;
    platform::Rect thumb = getThumbRect();
    int nearEdge = vertical ? thumb.top : thumb.left;
    int thumbLength = vertical ? thumbSize().height : thumbSize().width;
    const int along = vertical ? y : x;
    // The pointer's own offset into the thumb, so that the thumb stays where it is under a press
    // that does not move; one pixel less moved the thumb on every click.
    grabOffset = along - nearEdge;
    pressedOnThumb = grabOffset >= 0 && grabOffset < thumbLength;
    if (!pressedOnThumb)
        grabOffset = thumbLength / 2 - 2;
    pressedAt = along;
    // Hovering may already have captured the pointer, in which case it is not captured again.
    if (!captured) {
        capturePointer();
        captured = true;
    }
    // Must be saved before onMouseMove runs, which changes position and may read this value back.
    // cancelDrag also returns to it.
    savedPosition = position;
    onMouseMove(x, y);
    return 1;
}

// Handles hovering first and dragging after. An enabled slider captures the pointer as soon as it
// is over it, so that moves outside still arrive and the hover can be ended. During a drag the
// capture is kept even when the pointer leaves.
int SliderWnd::onMouseMove(int x, int y) {
    bool under = isPointerOver();
    if (enabled && under && !dragging && !captured) {
        capturePointer();
        captured = true;
    }
    bool wasHovering = hover;
    hover = under && enabled;
    if (wasHovering && !hover && !dragging && captured) {
        releasePointer();
        captured = false;
        invalidate();
        return 1;
    }
    if (hover != wasHovering)
        invalidate();
    if (!enabled || !dragging)
        return 1;
    Track along = track();
    int thumbLength = vertical ? thumbSize().height : thumbSize().width;
    int span = along.length - thumbLength;
    // A track no longer than its thumb has nowhere to move the thumb: the position stays.
    if (span <= 0)
        return 1;
    const int pointer = vertical ? y : x;
    int64_t offset = pointer - grabOffset - along.start;
    // The reverse of getThumbRect. With start 10, span 160 and a grab offset of 8, a pointer at 98
    // gives offset 80, half of MAX_POSITION. Pointers beyond either end are clamped.
    position = static_cast<int32_t>(std::clamp<int64_t>(offset * MAX_POSITION / span, 0, MAX_POSITION));
    if (snapPosition != -1 && along.length > 0) {
        // The snap range is 7.5 percent of the track, cut to whole pixels and then turned into
        // positions: a track of 180 gives 13 pixels on either side. A snapPosition of -1 turns
        // snapping off.
        int64_t margin = static_cast<int64_t>(along.length * 0.075) * MAX_POSITION / along.length;
        if (snapPosition - margin < position && position < snapPosition + margin)
            position = snapPosition;
    }
    // Pixels are coarser than positions: with the pointer back where it pressed the thumb, the
    // thumb has the position it had, not the nearest one its pixel gives.
    if (pressedOnThumb && pointer == pressedAt)
        position = savedPosition;
    // Sent for each drag move that gets this far, even if the position is unchanged, and for the
    // press as well, since that runs this method.
    notifyPosition(SliderNotify::moved);
    invalidate();
    return 1;
}

// The drag state is cleared before the notification, so a listener that calls back finds the drag
// finished. With savedPosition at -1, cancelDrag has nothing to undo.
int SliderWnd::onLeftButtonUp(int, int) {
    dragging = false;
    captured = false;
    savedPosition = -1;
    releasePointer();
    notifyPosition(SliderNotify::released);
    invalidate();
    return 1;
}

int SliderWnd::onRightButtonDown(int, int) {
    cancelDrag();
    return 1;
}

int SliderWnd::onKeyDown(platform::Key key) {
    // Escape is used up only when it really cancels a drag; otherwise the 0 lets BaseWnd offer the
    // key to the parents.
    return key == platform::Key::escape && cancelDrag() ? 1 : 0;
}

bool SliderWnd::cancelDrag() {
    if (!dragging || !captured || savedPosition == -1)
        return false;
    dragging = false;
    captured = false;
    releasePointer();
    // Restored before notifying, so listeners that followed the drag hear the old value again, as
    // an ordinary move.
    position = savedPosition;
    notifyPosition(SliderNotify::moved);
    invalidate();
    savedPosition = -1;
    return true;
}

void SliderWnd::notifyPosition(int code) {
    // Silent before init, so positions set while building the window notify nobody. The value sent
    // is the caller's one, turned round for a vertical slider.
    if (isInited())
        notify(code, getPosition(), 0);
}
