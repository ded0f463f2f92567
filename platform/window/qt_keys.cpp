// Our key codes and Qt's.
#include <utility>

#include "platform/window/qt_window_state.h"

namespace platform {

namespace {

// Both directions search this one list, so each Key and each Qt code may stand in it once only; a
// second entry for either would not be reached in that direction.
constexpr std::pair<Key, int> keyTable[] = {
    {Key::escape, Qt::Key_Escape},
    {Key::enter, Qt::Key_Return},
    {Key::tab, Qt::Key_Tab},
    {Key::backspace, Qt::Key_Backspace},
    {Key::space, Qt::Key_Space},
    {Key::left, Qt::Key_Left},
    {Key::up, Qt::Key_Up},
    {Key::right, Qt::Key_Right},
    {Key::down, Qt::Key_Down},
    {Key::home, Qt::Key_Home},
    {Key::end, Qt::Key_End},
    {Key::pageUp, Qt::Key_PageUp},
    {Key::pageDown, Qt::Key_PageDown},
    {Key::insert, Qt::Key_Insert},
    {Key::del, Qt::Key_Delete},
    {Key::f1, Qt::Key_F1},
    {Key::f2, Qt::Key_F2},
    {Key::f3, Qt::Key_F3},
    {Key::f4, Qt::Key_F4},
    {Key::f5, Qt::Key_F5},
    {Key::f6, Qt::Key_F6},
    {Key::f7, Qt::Key_F7},
    {Key::f8, Qt::Key_F8},
    {Key::f9, Qt::Key_F9},
    {Key::f10, Qt::Key_F10},
    {Key::f11, Qt::Key_F11},
    {Key::f12, Qt::Key_F12},
    {Key::shift, Qt::Key_Shift},
    {Key::control, Qt::Key_Control},
    {Key::alt, Qt::Key_Alt},
};

} // namespace

// The keypad's Enter is a second Qt code for one Key, so it is handled ahead of the table, and
// qtKeyFromKey(Key::enter) gives Key_Return. Keys without an entry, such as letters, give
// Key::other; their characters reach the window through the event's text.
Key keyFromQt(int qtKey) {
    if (qtKey == Qt::Key_Enter)
        return Key::enter;
    for (auto [key, qt] : keyTable)
        if (qt == qtKey)
            return key;
    return Key::other;
}

int qtKeyFromKey(Key key) {
    for (auto [ours, qt] : keyTable)
        if (ours == key)
            return qt;
    return Qt::Key_unknown;
}

} // namespace platform
