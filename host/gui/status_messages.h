// What the window tells besides the playback state: the problems met while playing or adding
// songs, and the text of a message box while it is open. The playback thread reports; the window
// thread takes the news when it refreshes.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "host/playback/playback_core.h"

namespace host {

class StatusMessages {
  public:
    // Message boxes go through here to the handler installed before (the window's, whose context
    // is given), so that their text is shown while they are open and dropped once answered. A
    // damaged song's notice from the playback thread is not waited for: it becomes a message and
    // the playlist goes on. When this object goes, boxes take the console form.
    explicit StatusMessages(void *windowBoxesContext);
    ~StatusMessages();
    StatusMessages(const StatusMessages &) = delete;
    StatusMessages &operator=(const StatusMessages &) = delete;

    // From any thread.
    void report(const PlaybackCore::Problem &problem);
    void report(const std::string &text) { report(PlaybackCore::Problem{"", text, false}); }
    // The message for the status line (the first line of an open box, else the latest problem);
    // empty when there is none.
    std::string line() const;
    // The problems reported since the last call, oldest first.
    std::vector<PlaybackCore::Problem> take();
    // The latest problem is no longer news (a new playback began).
    void clearLatest();

  private:
    static int show(const char *text, const char *caption, unsigned flags, void *context);

    using Handler = int (*)(const char *, const char *, unsigned, void *);
    Handler windowHandler = nullptr;
    void *windowContext = nullptr;
    mutable std::mutex lock;
    std::vector<std::string> openBoxes; // innermost last
    std::string latest;
    std::vector<PlaybackCore::Problem> fresh;
};

} // namespace host
