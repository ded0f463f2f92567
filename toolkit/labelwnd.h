// LabelWnd: a BaseWnd that can show a one-line caption strip (its name) along its top edge.
// While the strip is shown its height is taken off the top of the client area. Hidden by default.
#pragma once

#include "toolkit/basewnd.h"

class LabelWnd : public BaseWnd {
  public:
    static constexpr int LABEL_FONT_SIZE = 12;

    void setShowLabel(bool show);
    bool getShowLabel() const { return showLabel; }
    // The strip's height in pixels (0 while hidden).
    int getLabelHeight() const;
    platform::Rect getClientRect() const override;

  protected:
    int onPaint(platform::Surface &canvas) override;

  private:
    bool showLabel = false;
};
