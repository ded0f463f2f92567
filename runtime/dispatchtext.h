// Texts in dispatched messages: a text argument read as a string, and a text copied into a
// caller's buffer, as host and components exchange them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// A text argument as a string; NULL reads as the empty text.
inline std::string textOf(const char *text) {
    return text != nullptr ? std::string(text) : std::string();
}

// Copies text into a buffer of `size` bytes, cut to fit and terminated; answers the copied length,
// 0 when there is no buffer.
inline int32_t copyTextToBuffer(const std::string &text, char *buffer, int32_t size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    size_t length = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return static_cast<int32_t>(length);
}
