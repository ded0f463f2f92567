#include "host/gui/position_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QSlider>
#include <QStyle>

#include "host/cli/clock_text.h"

namespace host {

namespace {

// A left click on the groove puts the handle there at once and holds it, as a drag would, so the
// click seeks on release like a drag does.
class ClickToPlaceStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

PositionBar::PositionBar() {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    elapsed = new QLabel;
    elapsed->setObjectName("Elapsed");
    remaining = new QLabel;
    remaining->setObjectName("Remaining");
    for (QLabel *label : {elapsed, remaining}) {
        // Room for h:mm:ss, so the slider does not move as the times grow.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance("-0:00:00") + 4);
        label->setAlignment(Qt::AlignCenter);
    }
    position = new QSlider(Qt::Horizontal);
    // The seek bar keeps a width to seek with; the window and the docks give way first.
    position->setMinimumWidth(160);
    position->setToolTip("Position");
    auto *style = new ClickToPlaceStyle;
    style->setParent(position);
    position->setStyle(style);
    connect(position, &QSlider::sliderMoved, this, [this](int value) { showTimes(value); });
    connect(position, &QSlider::sliderPressed, this, [this] { showTimes(position->value()); });
    connect(position, &QSlider::sliderReleased, this, [this] {
        if (onSeek)
            onSeek(position->value());
    });
    layout->addWidget(elapsed);
    layout->addWidget(position, 1);
    layout->addWidget(remaining);
    showPosition(false, 0, -1);
}

QString PositionBar::elapsedText() const {
    return elapsed->text();
}

QString PositionBar::remainingText() const {
    return remaining->text();
}

void PositionBar::showTimes(int positionMs) {
    if (lengthMs <= 0) {
        elapsed->clear();
        remaining->clear();
        return;
    }
    // The two add up to the length the playlist shows.
    long total = roundedSeconds(lengthMs);
    long done = std::min(total, static_cast<long>(std::max(0, positionMs)) / 1000);
    elapsed->setText(QString::fromStdString(clockText(done)));
    remaining->setText(QString::fromStdString("-" + clockText(total - done)));
}

void PositionBar::showPosition(bool songLoaded, int positionMs, int length) {
    lengthMs = songLoaded ? length : -1;
    position->setEnabled(lengthMs > 0);
    if (position->isSliderDown())
        return;
    position->setRange(0, lengthMs > 0 ? lengthMs : 0);
    int value = songLoaded ? positionMs : 0;
    // Only a step the handle shows is set: every change repaints the slider.
    auto pixel = [this](int at) {
        return QStyle::sliderPositionFromValue(position->minimum(), position->maximum(), at,
                                               position->width());
    };
    if (value == 0 || pixel(value) != pixel(position->value()))
        position->setValue(value);
    showTimes(value);
}

} // namespace host
