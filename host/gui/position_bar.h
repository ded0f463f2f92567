// The position slider with the elapsed time before it and the remaining time after it. A drag
// of the handle, or a click anywhere on the groove, seeks; the times follow the handle while it
// is dragged.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QSlider;

namespace host {

class PositionBar : public QWidget {
  public:
    PositionBar();

    // Shows the song's place: no song (stopped, or the length unknown) shows no times and a
    // disabled slider. While the handle is held, only the length is taken.
    void showPosition(bool songLoaded, int positionMs, int lengthMs);
    // Called with the place the user let the handle go at.
    std::function<void(int ms)> onSeek;

    QSlider &slider() { return *position; }
    QString elapsedText() const;
    QString remainingText() const;

  private:
    void showTimes(int positionMs);

    QSlider *position;
    QLabel *elapsed;
    QLabel *remaining;
    int lengthMs = -1;
};

} // namespace host
