// Surfaces on QImage: QPainter does the fills, blits and text.
#include <cstdint>

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "platform/surface/qt_surface_image.h"
#include "platform/window/qt_window_backend.h"

namespace platform {

// Carries out surface drawing, text measuring and PNG work on the QImage inside each
// Surface::Image. New images come from makeImage or surfaceFromQImage and belong to the Surface
// that receives them until destroyImage. The drawing calls and lock raise the image's change count
// first, even when they then draw nothing. They use the target's image without a null test, which
// the Surface methods make before calling; a null source is caught here.
QImage::Format qtFormatForBits(int bitsPerPixel) {
    switch (bitsPerPixel) {
    case 16:
        return QImage::Format_RGB16;
    case 24:
        return QImage::Format_RGB888;
    case 32:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

Surface surfaceFromQImage(const QImage &image) {
    if (image.isNull())
        return {};
    auto *made = new Surface::Image;
    // ARGB32 whatever the input was, so that the format agrees with the 32 recorded below.
    made->image = image.convertToFormat(QImage::Format_ARGB32);
    made->bitsPerPixel = 32;
    return Surface::fromImage(made);
}

namespace {

QColor toQColor(Colour colour) {
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

QRect toQRect(const Rect &rect) {
    // QRect is given a size because its own right edge is inclusive: left 10 and width 5 give
    // right() 14, covering pixels 10 to 14.
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

// Fonts need the window system; without it text is neither drawn nor measured.
bool fontsAvailable() {
    return QGuiApplication::instance() != nullptr;
}

QFont fontAtPixelSize(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    // Qt refuses pixel sizes of zero or less, so 0 and -3 both become 1.
    font.setPixelSize(pixelSize < 1 ? 1 : pixelSize);
    return font;
}

} // namespace

Surface::Image *QtWindowBackend::makeImage(int width, int height, int bitsPerPixel) {
    QImage::Format format = qtFormatForBits(bitsPerPixel);
    if (format == QImage::Format_Invalid || width < 1 || height < 1)
        return nullptr;
    QImage image(width, height, format);
    if (image.isNull())
        return nullptr;
    // A new QImage holds uninitialised memory. Of the three formats only the 32-bit one has alpha,
    // so the others start black.
    image.fill(bitsPerPixel == 32 ? Qt::transparent : Qt::black);
    auto *made = new Surface::Image;
    made->image = image;
    made->bitsPerPixel = bitsPerPixel;
    return made;
}

Surface::Image *QtWindowBackend::copyImage(const Surface::Image &image) {
    // QImage shares its pixels between copies until one of them is changed, so this costs little;
    // the change count is carried over too.
    return new Surface::Image(image);
}

void QtWindowBackend::destroyImage(Surface::Image *image) {
    delete image;
}

int QtWindowBackend::width(const Surface &surface) {
    return surface.image()->image.width();
}
int QtWindowBackend::height(const Surface &surface) {
    return surface.image()->image.height();
}
int QtWindowBackend::bitsPerPixel(const Surface &surface) {
    return surface.image()->bitsPerPixel;
}

void QtWindowBackend::fill(Surface &surface, Colour colour) {
    surface.image()->changes++;
    surface.image()->image.fill(toQColor(colour));
}

void QtWindowBackend::fillRect(Surface &surface, const Rect &rect, Colour colour) {
    surface.image()->changes++;
    if (rect.isEmpty())
        return;
    QPainter painter(&surface.image()->image);
    // Source mode replaces pixels instead of blending: on a 32-bit surface a colour with alpha 0
    // clears the area.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(toQRect(rect), toQColor(colour));
}

void QtWindowBackend::blit(Surface &surface, const Surface &source, const Rect &sourceRect,
                           Point destination) {
    surface.image()->changes++;
    if (source.isNull() || sourceRect.isEmpty())
        return;
    QPainter painter(&surface.image()->image);
    // The painter's default mode blends by the source's alpha, so fully transparent source pixels
    // leave the surface as it was.
    painter.drawImage(QPoint(destination.x, destination.y), source.image()->image, toQRect(sourceRect));
}

void QtWindowBackend::stretchBlit(Surface &surface, const Surface &source, const Rect &sourceRect,
                                  const Rect &destinationRect) {
    surface.image()->changes++;
    if (source.isNull() || sourceRect.isEmpty() || destinationRect.isEmpty())
        return;
    QPainter painter(&surface.image()->image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(toQRect(destinationRect), source.image()->image, toQRect(sourceRect));
}

void QtWindowBackend::drawText(Surface &surface, std::string_view text, Point topLeft, int pixelSize,
                               Colour colour) {
    surface.image()->changes++;
    if (text.empty() || !fontsAvailable())
        return;
    QFont font = fontAtPixelSize(pixelSize);
    QFontMetrics metrics(font);
    QPainter painter(&surface.image()->image);
    painter.setFont(font);
    painter.setPen(toQColor(colour));
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // This drawText call takes the baseline, not the top: with top 20 and ascent 12 the baseline
    // lies at 32.
    painter.drawText(QPoint(topLeft.x, topLeft.y + metrics.ascent()), line);
}

Size QtWindowBackend::measureText(std::string_view text, int pixelSize) {
    if (!fontsAvailable())
        return {};
    QFontMetrics metrics(fontAtPixelSize(pixelSize));
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The height is the font's, whatever letters the text holds, so empty text measures 0 wide but
    // a full line high.
    return {metrics.horizontalAdvance(line), metrics.height()};
}

Colour QtWindowBackend::pixel(const Surface &surface, int x, int y) {
    const QImage &image = surface.image()->image;
    // A point outside the image reads as fully transparent, the answer Surface::pixel gives for a
    // null surface.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return {0, 0, 0, 0};
    QColor colour = image.pixelColor(x, y);
    return {static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
            static_cast<uint8_t>(colour.blue()), static_cast<uint8_t>(colour.alpha())};
}

LockedPixels QtWindowBackend::lock(Surface &surface) {
    Surface::Image &image = *surface.image();
    image.changes++;
    // bits() first separates the pixels from copies that share them, so writes through the pointer
    // reach this surface alone. Rows must be stepped by the byte count given, as QImage pads them
    // to 4 bytes: 5 pixels of 24 bits take 16 bytes, not 15.
    return {image.image.bits(), static_cast<int>(image.image.bytesPerLine()), image.bitsPerPixel,
            image.image.width(), image.image.height()};
}

bool QtWindowBackend::savePng(const Surface &surface, const std::string &path) {
    return surface.image()->image.save(QString::fromStdString(path), "PNG");
}

std::vector<uint8_t> QtWindowBackend::encodePng(const Surface &surface) {
    std::vector<uint8_t> bytes;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // A failed save leaves the result empty, even if part of the PNG reached the buffer.
    if (surface.image()->image.save(&buffer, "PNG"))
        bytes.assign(data.begin(), data.end());
    return bytes;
}

Surface QtWindowBackend::loadPng(const std::string &path) {
    return surfaceFromQImage(QImage(QString::fromStdString(path), "PNG"));
}

Surface QtWindowBackend::decodePng(const uint8_t *data, size_t size) {
    // The upper limit keeps the cast to int below from overflowing.
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX))
        return {};
    return surfaceFromQImage(QImage::fromData(data, static_cast<int>(size), "PNG"));
}

} // namespace platform
