// TextBar: a BaseWnd that draws its name as one line of text, optionally centred, with a shadow
// or an outline in the background colour, over nothing, a fill or the skin's base texture.
#pragma once

#include "toolkit/basewnd.h"

class TextBar : public BaseWnd {
  public:
    static constexpr int MIN_FONT_SIZE = 1;
    static constexpr int MAX_FONT_SIZE = 72;

    // 1, or 0 with no change when size is outside 1..72. A change repaints.
    int setFontSize(int size);
    int getFontSize() const { return fontSize; }
    void setCentered(bool flag);
    bool getCentered() const { return centered; }
    void setShadow(bool flag);
    void setOutline(bool flag);
    void setFillBackground(bool flag);
    void setUseSkinTexture(bool flag);

    // Where the text's box starts in the client area, as painting places it.
    platform::Point getTextPosition() const;

  protected:
    int onPaint(platform::Surface &canvas) override;

  private:
    void change(bool &field, bool flag);

    int fontSize = 16;
    bool centered = false;
    bool shadow = true;
    bool outline = false;
    bool fillBackground = false;
    bool useSkinTexture = false;
};
