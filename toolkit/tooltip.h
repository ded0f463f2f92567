// Tooltip: the host's tooltip for one text, shown while the object lives. It asks the host to
// begin a tooltip, and when the text is not empty and the host's "Enable tooltips" is on, hands
// the translated text to an instance of the first tooltip service. Destroying it gives the
// instance back and ends the tooltip.
#pragma once

class Dispatchable;

// Messages of a tooltip service instance.
namespace TooltipServiceCode {
enum : int { showText = 10 };
}

class Tooltip {
  public:
    explicit Tooltip(const char *text);
    ~Tooltip();
    Tooltip(const Tooltip &) = delete;
    Tooltip &operator=(const Tooltip &) = delete;

    // The service instance showing the text, or null.
    Dispatchable *getInstance() const { return instance; }

  private:
    Dispatchable *instance = nullptr;
};
