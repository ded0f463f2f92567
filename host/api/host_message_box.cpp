// Translating the host's message-box buttons to the platform's and its answers back.
#include "host/api/host_message_box.h"

#include "platform/messagebox/message_box.h"

namespace host {

unsigned platformBoxFlags(int32_t buttons) {
    bool cancel = (buttons & HostBoxButton::cancel) != 0;
    // A question with a way back comes before something that cannot be undone (a file deleted):
    // it carries the warning icon, and its default button is the one that changes nothing.
    constexpr unsigned question = platform::MESSAGEBOX_ICONWARNING;
    if ((buttons & (HostBoxButton::yes | HostBoxButton::no)) != 0)
        return question | (cancel ? platform::MESSAGEBOX_YESNOCANCEL | platform::MESSAGEBOX_DEFBUTTON3
                                  : platform::MESSAGEBOX_YESNO | platform::MESSAGEBOX_DEFBUTTON2);
    return cancel ? question | platform::MESSAGEBOX_OKCANCEL | platform::MESSAGEBOX_DEFBUTTON2
                  : platform::MESSAGEBOX_OK;
}

int32_t hostBoxAnswer(int platformAnswer) {
    switch (platformAnswer) {
    case platform::ANSWER_CANCEL:
        return HostBoxButton::cancel;
    case platform::ANSWER_YES:
        return HostBoxButton::yes;
    case platform::ANSWER_NO:
        return HostBoxButton::no;
    default:
        return HostBoxButton::ok;
    }
}

} // namespace host
