// What the host tells the person at the terminal: errors, notes and, with -v, details.
#pragma once

#include <mutex>
#include <string>

namespace host {

enum class Verbosity { quiet, normal, verbose };

class Console {
  public:
    explicit Console(Verbosity verbosity = Verbosity::normal) : verbosity(verbosity) {}

    // Errors are always shown, prefixed with "studio: ".
    void error(const std::string &text);
    // Notes are shown unless -q was given.
    void note(const std::string &text);
    // Details are shown with -v only.
    void detail(const std::string &text);
    // Writes text to stdout as it stands (results the user asked for).
    void print(const std::string &text);
    // Rewrites the current status line on stderr (no line break); an empty text clears it.
    void status(const std::string &text);
    // Writes a line of its own on stderr: a status line in progress is cleared first and drawn
    // again below it, so the line is never overwritten.
    void line(const std::string &text);

    Verbosity level() const { return verbosity; }
    void setLevel(Verbosity value) { verbosity = value; }

  private:
    void drawStatus(const std::string &text);

    Verbosity verbosity;
    std::mutex lock;
    std::string statusText;
};

// The width of the terminal on stderr; 80 when it is none or does not say.
int terminalColumns();

} // namespace host
