// Surfaces on QImage: QPainter does the fills, blits and text.
#include <cstdint>

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include "platform/surface/qt_surface_image.h"

namespace platform {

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

namespace {

QColor toQColor(Colour colour) {
    return QColor(colour.red, colour.green, colour.blue, colour.alpha);
}

QRect toQRect(const Rect &rect) {
    return QRect(rect.left, rect.top, rect.width(), rect.height());
}

// Fonts need the window system; without it text is neither drawn nor measured.
bool fontsAvailable() {
    return QGuiApplication::instance() != nullptr;
}

QFont fontAtPixelSize(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(pixelSize < 1 ? 1 : pixelSize);
    return font;
}

} // namespace

Surface::Surface() : image_(std::make_unique<Image>()) {}

Surface::Surface(int width, int height, int bitsPerPixel) : Surface() {
    QImage::Format format = qtFormatForBits(bitsPerPixel);
    if (format == QImage::Format_Invalid || width < 1 || height < 1)
        return;
    image_->image = QImage(width, height, format);
    if (image_->image.isNull())
        return;
    image_->bitsPerPixel = bitsPerPixel;
    image_->image.fill(bitsPerPixel == 32 ? Qt::transparent : Qt::black);
}

Surface::Surface(const Surface &other) : image_(std::make_unique<Image>(*other.image_)) {}
Surface::Surface(Surface &&other) noexcept : image_(std::make_unique<Image>()) {
    std::swap(image_, other.image_);
}
Surface &Surface::operator=(const Surface &other) {
    *image_ = *other.image_;
    return *this;
}
Surface &Surface::operator=(Surface &&other) noexcept {
    std::swap(image_, other.image_);
    return *this;
}
Surface::~Surface() = default;

bool Surface::isNull() const {
    return image_->image.isNull();
}
int Surface::width() const {
    return image_->image.width();
}
int Surface::height() const {
    return image_->image.height();
}
int Surface::bitsPerPixel() const {
    return image_->bitsPerPixel;
}

void Surface::fill(Colour colour) {
    image_->changes++;
    if (!isNull())
        image_->image.fill(toQColor(colour));
}

void Surface::fillRect(const Rect &rect, Colour colour) {
    image_->changes++;
    if (isNull() || rect.isEmpty())
        return;
    QPainter painter(&image_->image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(toQRect(rect), toQColor(colour));
}

void Surface::blit(const Surface &source, Point destination) {
    blit(source, source.rect(), destination);
}

void Surface::blit(const Surface &source, const Rect &sourceRect, Point destination) {
    image_->changes++;
    if (isNull() || source.isNull() || sourceRect.isEmpty())
        return;
    QPainter painter(&image_->image);
    painter.drawImage(QPoint(destination.x, destination.y), source.image_->image, toQRect(sourceRect));
}

void Surface::stretchBlit(const Surface &source, const Rect &sourceRect, const Rect &destinationRect) {
    image_->changes++;
    if (isNull() || source.isNull() || sourceRect.isEmpty() || destinationRect.isEmpty())
        return;
    QPainter painter(&image_->image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(toQRect(destinationRect), source.image_->image, toQRect(sourceRect));
}

void Surface::drawText(std::string_view text, Point topLeft, int pixelSize, Colour colour) {
    image_->changes++;
    if (isNull() || text.empty() || !fontsAvailable())
        return;
    QFont font = fontAtPixelSize(pixelSize);
    QFontMetrics metrics(font);
    QPainter painter(&image_->image);
    painter.setFont(font);
    painter.setPen(toQColor(colour));
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    painter.drawText(QPoint(topLeft.x, topLeft.y + metrics.ascent()), line);
}

Size Surface::measureText(std::string_view text, int pixelSize) {
    if (!fontsAvailable())
        return {};
    QFontMetrics metrics(fontAtPixelSize(pixelSize));
    QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {metrics.horizontalAdvance(line), metrics.height()};
}

Colour Surface::pixel(int x, int y) const {
    if (isNull() || x < 0 || y < 0 || x >= width() || y >= height())
        return {0, 0, 0, 0};
    QColor colour = image_->image.pixelColor(x, y);
    return {static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
            static_cast<uint8_t>(colour.blue()), static_cast<uint8_t>(colour.alpha())};
}

LockedPixels Surface::lock() {
    image_->changes++;
    if (isNull())
        return {};
    return {image_->image.bits(), static_cast<int>(image_->image.bytesPerLine()), image_->bitsPerPixel,
            width(), height()};
}

// The pixels stay where lock put them; nothing to hand back.
void Surface::unlock() {}

bool Surface::savePng(const std::string &path) const {
    return !isNull() && image_->image.save(QString::fromStdString(path), "PNG");
}

std::vector<uint8_t> Surface::encodePng() const {
    std::vector<uint8_t> bytes;
    if (isNull())
        return bytes;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (image_->image.save(&buffer, "PNG"))
        bytes.assign(data.begin(), data.end());
    return bytes;
}

namespace {

Surface fromQImage(const QImage &loaded) {
    Surface surface;
    if (loaded.isNull())
        return surface;
    surface.image().image = loaded.convertToFormat(QImage::Format_ARGB32);
    surface.image().bitsPerPixel = 32;
    return surface;
}

} // namespace

Surface Surface::loadPng(const std::string &path) {
    return fromQImage(QImage(QString::fromStdString(path), "PNG"));
}

Surface Surface::decodePng(const uint8_t *data, size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX))
        return {};
    return fromQImage(QImage::fromData(data, static_cast<int>(size), "PNG"));
}

} // namespace platform
