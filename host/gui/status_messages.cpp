/*
 * Stands between the callers of message boxes and the window's own handler, and keeps the texts
 * for the status line. Boxes come in through show and problems through report, from different
 * threads, so one mutex guards the lists. A reported problem is stored twice with different lives:
 * take() empties the list of new ones, while the latest stays for line() until clearLatest().
 */
#include "host/gui/status_messages.h"

#include <algorithm>
#include <cstring>

#include "platform/messagebox/message_box.h"
#include "platform/window/event_loop.h"

namespace host {

namespace {

std::string firstLine(const std::string &text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

} // namespace

StatusMessages::StatusMessages(void *windowBoxesContext) : windowContext(windowBoxesContext) {
    windowHandler = platform::setMessageBoxHandler(show, this);
}

StatusMessages::~StatusMessages() {
    platform::setMessageBoxHandler(nullptr, nullptr);
}

int StatusMessages::show(const char *text, const char *caption, unsigned flags, void *context) {
    auto *self = static_cast<StatusMessages *>(context);
    std::string said = text != nullptr ? text : "";
    // The converter's notice that the song it plays is damaged: nobody need answer it, and the
    // playback thread must not stand waiting for a box (the playlist would stop there).
    if (!platform::onEventLoopThread() && caption != nullptr &&
        std::strcmp(caption, "Playback problem") == 0 && (flags & 0xF) == platform::MESSAGEBOX_OK) {
        self->report(said);
        return platform::ANSWER_OK;
    }
    {
        // The lock is held only for the list and not while the box is open, because line() needs
        // it then to show the text.
        std::lock_guard<std::mutex> guard(self->lock);
        self->openBoxes.push_back(said);
    }
    int answer = self->windowHandler != nullptr
                     ? self->windowHandler(text, caption, flags, self->windowContext)
                     : platform::defaultMessageBoxAnswer(flags);
    std::lock_guard<std::mutex> guard(self->lock);
    // The search starts at the newest box, so of two with the same text the inner one goes.
    // next(open).base() is the forward iterator to the element found.
    auto open = std::find(self->openBoxes.rbegin(), self->openBoxes.rend(), said);
    if (open != self->openBoxes.rend())
        self->openBoxes.erase(std::next(open).base());
    return answer;
}

void StatusMessages::report(const PlaybackCore::Problem &problem) {
    std::lock_guard<std::mutex> guard(lock);
    latest = problem.text;
    fresh.push_back(problem);
}

std::string StatusMessages::line() const {
    std::lock_guard<std::mutex> guard(lock);
    return firstLine(openBoxes.empty() ? latest : openBoxes.back());
}

std::vector<PlaybackCore::Problem> StatusMessages::take() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<PlaybackCore::Problem> taken;
    taken.swap(fresh);
    return taken;
}

void StatusMessages::clearLatest() {
    std::lock_guard<std::mutex> guard(lock);
    latest.clear();
}

} // namespace host
