// Translating the host's message-box buttons to the platform's and its answers back.
#include "host/api/host_message_box.h"

#include "platform/messagebox/message_box.h"

namespace host {

unsigned platformBoxFlags(int32_t buttons) {
    bool cancel = (buttons & HostBoxButton::cancel) != 0;
    if ((buttons & (HostBoxButton::yes | HostBoxButton::no)) != 0)
        return cancel ? platform::MESSAGEBOX_YESNOCANCEL : platform::MESSAGEBOX_YESNO;
    return cancel ? platform::MESSAGEBOX_OKCANCEL : platform::MESSAGEBOX_OK;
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
