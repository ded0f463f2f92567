// SliderWnd: a BaseWnd holding a position in 0..65535, shown as a track between two end caps
// with a thumb the user drags. A vertical slider stores 65535 minus the position it reports.
#pragma once

#include <cstdint>

#include "toolkit/basewnd.h"

// Notification codes of a slider.
namespace SliderNotify {
enum : int {
    moved = 16000,    // moved during a drag, set with notify, or restored by a cancelled drag
    released = 16010, // the left button went up over the slider or while it held the capture
};
} // namespace SliderNotify

class SliderWnd : public BaseWnd {
  public:
    static constexpr int32_t MAX_POSITION = 65535;
    static constexpr int DEFAULT_THUMB_SIZE = 16;

    enum class Image { background, nearCap, track, farCap, thumb, thumbPressed, thumbHover };

    // p is clamped to 0..65535 and stored inverted when vertical; notify non-zero sends 16000.
    void setPosition(int32_t p, int notify);
    int32_t getPosition() const;
    void setEnabled(bool flag);
    bool getEnabled() const { return enabled; }
    void setVertical(bool flag);
    bool getVertical() const { return vertical; }
    void setSnapPosition(int32_t p) { snapPosition = p; }
    void setCenterThumb(bool flag);
    void setThumbCrossOffset(int offset);
    void setThumbOverCaps(bool flag);
    // Skin image ids; those left unset get the defaults at initialisation.
    void setImage(Image part, const char *id);
    const char *getImage(Image part) const;

    bool isDragging() const { return dragging; }
    // The position (as getPosition reports it) from before the drag's press; -1 outside a drag.
    // A cancel notifies while it is still set.
    int32_t getSavedPosition() const {
        return savedPosition == -1 ? -1 : vertical ? MAX_POSITION - savedPosition : savedPosition;
    }
    bool isHovering() const { return hover; }
    // The thumb's rectangle in the client area, as painting places it.
    platform::Rect getThumbRect() const;

  protected:
    int onInit() override;
    int onPaint(platform::Surface &canvas) override;
    int onMouseMove(int x, int y) override;
    int onLeftButtonDown(int x, int y) override;
    int onLeftButtonUp(int x, int y) override;
    int onRightButtonDown(int x, int y) override;
    int onKeyDown(platform::Key key) override;

  private:
    struct Track {
        int start;  // first pixel along the slider
        int length; // pixels along the slider
    };
    platform::Size thumbSize() const;
    int imageLength(Image part) const; // along the slider; 0 without an image
    Track track() const;
    void notifyPosition(int code);
    bool cancelDrag(); // true when a drag was cancelled

    int32_t position = 0;
    bool vertical = false;
    bool enabled = true;
    bool hover = false;
    bool dragging = false;
    bool captured = false;
    int32_t savedPosition = -1;
    int32_t snapPosition = -1;
    int grabOffset = 0;
    bool pressedOnThumb = false; // the drag's press landed on the thumb, at pressedAt along it
    int pressedAt = 0;
    bool centerThumb = true;
    int thumbCrossOffset = 0;
    bool thumbOverCaps = false;
    String images[7];
};
