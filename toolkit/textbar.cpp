/*
 * Paints the window's name as a single line over an optional background. The setters only change a
 * field and request a repaint when the value differs; painting then reads all the fields afresh.
 * The background is settled first, because it decides whether the text gets an outline or shadow.
 */
#include "toolkit/textbar.h"

#include "toolkit/skin.h"

namespace {

constexpr const char *TEXT_COLOUR = "studio.textBar.text";
constexpr const char *BACKGROUND_COLOUR = "studio.textBar.background";
constexpr const char *BASE_TEXTURE = "studio.basetexture";

// Copies start at the area's top left corner and the last ones may reach past its far edges: a
// texture 64 wide over 100 pixels is drawn at 0 and 64. The texture's sides are the loop steps, so
// they must be above zero.
void tile(platform::Surface &canvas, const platform::Surface &texture, const platform::Rect &area) {
    for (int y = area.top; y < area.bottom; y += texture.height())
        for (int x = area.left; x < area.right; x += texture.width())
            canvas.blit(texture, {x, y});
}

} // namespace

int TextBar::setFontSize(int size) {
    if (size < MIN_FONT_SIZE || size > MAX_FONT_SIZE)
        return 0;
    if (size != fontSize) {
        fontSize = size;
        invalidate();
    }
    return 1;
}

void TextBar::change(bool &field, bool flag) {
    if (field == flag)
        return;
    field = flag;
    invalidate();
}

void TextBar::setCentered(bool flag) {
    change(centered, flag);
}
void TextBar::setShadow(bool flag) {
    change(shadow, flag);
}
void TextBar::setOutline(bool flag) {
    change(outline, flag);
}
void TextBar::setFillBackground(bool flag) {
    change(fillBackground, flag);
}
void TextBar::setUseSkinTexture(bool flag) {
    change(useSkinTexture, flag);
}

platform::Point TextBar::getTextPosition() const {
    platform::Rect client = getClientRect();
    platform::Size text = platform::Surface::measureText(getName(), fontSize);
    // Centring affects the horizontal place only. Text wider than the client overhangs equally on
    // both sides: 140 in 100 gives x = -20.
    int x = centered ? (client.width() - text.width) / 2 : 2;
    int y = (client.height() - text.height) / 2;
    return {client.left + x, client.top + y};
}

int TextBar::onPaint(platform::Surface &canvas) {
    BaseWnd::onPaint(canvas);
    platform::Rect client = getClientRect();
    platform::Colour background = skin::colour(BACKGROUND_COLOUR);
    bool filled = false;
    // When the texture is wanted but not found, the plain fill is not used in its place, and the
    // text is drawn as over nothing.
    const platform::Surface *texture = useSkinTexture ? skin::image(BASE_TEXTURE) : nullptr;
    if (texture != nullptr) {
        tile(canvas, *texture, client);
        filled = true;
    } else if (fillBackground && !useSkinTexture) {
        canvas.fillRect(client, background);
        filled = true;
    }
    const char *text = getName();
    if (text[0] == 0)
        return 1;
    platform::Point at = getTextPosition();
    // Outline and shadow use the background colour, so they would vanish on the fill; they are
    // skipped over the texture too. Outline wins when both are set. Its four diagonal copies are
    // drawn before the text, which then covers their middle.
    if (!filled) {
        if (outline) {
            for (int dx : {-1, 1})
                for (int dy : {-1, 1})
                    canvas.drawText(text, {at.x + dx, at.y + dy}, fontSize, background);
        } else if (shadow) {
            canvas.drawText(text, {at.x + 1, at.y + 1}, fontSize, background);
        }
    }
    canvas.drawText(text, at, fontSize, skin::colour(TEXT_COLOUR, platform::Colour::rgb(0xFFFFFF)));
    return 1;
}
