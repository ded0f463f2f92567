// Showing and answering message boxes at the terminal.
#include "host/cli/terminal_message_box.h"

#include "platform/messagebox/message_box.h"

#include <atomic>
#include <cctype>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace host {

namespace {

// Held from showing a box until it is answered, so that boxes from several threads do not mix
// their questions and replies. It is not recursive: nothing called under it may raise another box
// on the same thread.
std::mutex terminalLock;
std::atomic<bool> answersYes{false};

// The button that goes ahead: OK, or Yes.
int goAhead(unsigned flags) {
    // The low four bits choose the set of buttons; the mask removes the other flags. The result
    // has a meaning only for boxes that offer a choice, and terminalMessageBox returns before
    // asking for it otherwise.
    return (flags & 0xF) == platform::MESSAGEBOX_OKCANCEL ? platform::ANSWER_OK : platform::ANSWER_YES;
}

const char *buttonName(int answer) {
    switch (answer) {
    case platform::ANSWER_OK:
        return "OK";
    case platform::ANSWER_CANCEL:
        return "Cancel";
    case platform::ANSWER_YES:
        return "Yes";
    default:
        return "No";
    }
}

// Line breaks of the box's text (CR LF, CR or LF) as terminal line breaks.
std::string terminalText(const char *text) {
    std::string out;
    for (const char *p = text != nullptr ? text : ""; *p != 0; p++) {
        if (*p == '\r') {
            out += '\n';
            // At the end of the text p[1] is the ending zero, so looking ahead stays inside it.
            // "a", CR LF, "b", CR, "c" becomes three lines.
            if (p[1] == '\n')
                p++;
        } else {
            out += *p;
        }
    }
    return out;
}

const char *choices(unsigned flags) {
    switch (flags & 0xF) {
    case platform::MESSAGEBOX_OKCANCEL:
        return "[o]k or [c]ancel";
    case platform::MESSAGEBOX_YESNO:
        return "[y]es or [n]o";
    case platform::MESSAGEBOX_YESNOCANCEL:
        return "[y]es, [n]o or [c]ancel";
    default:
        // Null marks a box with nothing to choose, which is shown and answered without a question.
        return nullptr;
    }
}

} // namespace

// Only the first character that is not a blank or tab counts, in either case: "  Yes" is read as
// y. An empty reply, or a letter the box does not offer, gives the box's default answer.
int answerForReply(const std::string &reply, unsigned flags) {
    size_t first = reply.find_first_not_of(" \t");
    char c = first == std::string::npos
                 ? 0
                 : static_cast<char>(std::tolower(static_cast<unsigned char>(reply[first])));
    unsigned buttons = flags & 0xF;
    bool hasCancel = buttons == platform::MESSAGEBOX_OKCANCEL || buttons == platform::MESSAGEBOX_YESNOCANCEL;
    bool hasYesNo = buttons == platform::MESSAGEBOX_YESNO || buttons == platform::MESSAGEBOX_YESNOCANCEL;
    // A y is taken as OK too, so the same "yes" goes ahead in both kinds of box.
    if ((c == 'o' || c == 'y') && buttons == platform::MESSAGEBOX_OKCANCEL)
        return platform::ANSWER_OK;
    if (c == 'c' && hasCancel)
        return platform::ANSWER_CANCEL;
    if (c == 'y' && hasYesNo)
        return platform::ANSWER_YES;
    if (c == 'n' && hasYesNo)
        return platform::ANSWER_NO;
    return platform::defaultMessageBoxAnswer(flags);
}

// The text is shown first in every case. The answer then comes from the first source that applies:
// the preset, --yes, the terminal, and last a line from piped input.
int terminalMessageBox(const char *text, const char *caption, unsigned flags, void *context) {
    std::lock_guard<std::mutex> guard(terminalLock);
    auto *console = static_cast<Console *>(context);
    auto show = [console](const std::string &line) {
        if (console != nullptr)
            console->line(line);
        else
            std::cerr << line << std::endl;
    };
    show("[" + std::string(caption != nullptr ? caption : "") + "] " + terminalText(text));
    const char *offered = choices(flags);
    if (offered == nullptr)
        return platform::defaultMessageBoxAnswer(flags);
    // Tested before answersYes, so a preset answer wins over --yes; 0 means that there is none.
    if (int preset = platform::presetMessageBoxAnswer(flags); preset != 0) {
        show(std::string("Answered ") + buttonName(preset) + " (STUDIO_MESSAGEBOX_ANSWER)");
        return preset;
    }
    if (answersYes) {
        show(std::string("Answered ") + buttonName(goAhead(flags)) + " (--yes)");
        return goAhead(flags);
    }
    std::string reply;
    int keep = platform::defaultMessageBoxAnswer(flags);
    if (isatty(STDIN_FILENO)) {
        // Written directly and not through show(), which ends the line, so the reply is typed
        // after the prompt.
        std::cerr << "Answer " << offered << " (Enter: " << buttonName(keep) << "): " << std::flush;
        return std::getline(std::cin, reply) ? answerForReply(reply, flags) : keep;
    }
    // When the default already goes ahead, nothing is read and the piped input is left for later
    // questions.
    if (keep == goAhead(flags))
        return keep;
    // Nobody can be asked: only a yes read from the pipe goes ahead.
    if (std::getline(std::cin, reply) && answerForReply(reply, flags) == goAhead(flags))
        return goAhead(flags);
    show(std::string("No one to ask (standard input is not a terminal) and no yes read from it: answered ") +
         buttonName(keep) + "; --yes answers yes");
    return keep;
}

void answerQuestionsYes(bool yes) {
    answersYes = yes;
}

TerminalMessageBoxes::TerminalMessageBoxes(Console *console)
    : previous(platform::setMessageBoxHandler(terminalMessageBox, console)) {}

// The previous handler is put back without its context, which the platform layer does not hand out.
TerminalMessageBoxes::~TerminalMessageBoxes() {
    platform::setMessageBoxHandler(previous, nullptr);
}

} // namespace host
