// Showing and answering message boxes at the terminal.
#include "host/cli/terminal_message_box.h"

#include "platform/messagebox/message_box.h"

#include <cctype>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace host {

namespace {

std::mutex terminalLock;

// Line breaks of the box's text (CR LF, CR or LF) as terminal line breaks.
std::string terminalText(const char *text) {
    std::string out;
    for (const char *p = text != nullptr ? text : ""; *p != 0; p++) {
        if (*p == '\r') {
            out += '\n';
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
        return nullptr;
    }
}

} // namespace

int answerForReply(const std::string &reply, unsigned flags) {
    size_t first = reply.find_first_not_of(" \t");
    char c = first == std::string::npos
                 ? 0
                 : static_cast<char>(std::tolower(static_cast<unsigned char>(reply[first])));
    unsigned buttons = flags & 0xF;
    bool hasCancel = buttons == platform::MESSAGEBOX_OKCANCEL || buttons == platform::MESSAGEBOX_YESNOCANCEL;
    bool hasYesNo = buttons == platform::MESSAGEBOX_YESNO || buttons == platform::MESSAGEBOX_YESNOCANCEL;
    if (c == 'o' && buttons == platform::MESSAGEBOX_OKCANCEL)
        return platform::ANSWER_OK;
    if (c == 'c' && hasCancel)
        return platform::ANSWER_CANCEL;
    if (c == 'y' && hasYesNo)
        return platform::ANSWER_YES;
    if (c == 'n' && hasYesNo)
        return platform::ANSWER_NO;
    return platform::defaultMessageBoxAnswer(flags);
}

int terminalMessageBox(const char *text, const char *caption, unsigned flags, void *context) {
    std::lock_guard<std::mutex> guard(terminalLock);
    std::string shown = "[" + std::string(caption != nullptr ? caption : "") + "] " + terminalText(text);
    if (context != nullptr)
        static_cast<Console *>(context)->line(shown);
    else
        std::cerr << shown << std::endl;
    const char *offered = choices(flags);
    if (offered == nullptr || !isatty(STDIN_FILENO))
        return platform::defaultMessageBoxAnswer(flags);
    std::cerr << "Answer " << offered << ": " << std::flush;
    std::string reply;
    if (!std::getline(std::cin, reply))
        return platform::defaultMessageBoxAnswer(flags);
    return answerForReply(reply, flags);
}

TerminalMessageBoxes::TerminalMessageBoxes(Console *console)
    : previous(platform::setMessageBoxHandler(terminalMessageBox, console)) {}

// The previous handler is put back without its context, which the platform layer does not hand out.
TerminalMessageBoxes::~TerminalMessageBoxes() {
    platform::setMessageBoxHandler(previous, nullptr);
}

} // namespace host
