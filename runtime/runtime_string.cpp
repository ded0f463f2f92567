// String and StringPrintf.
#include "runtime/runtime_string.h"

#include "runtime/std.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <utility>

namespace {

// Keeps each String's text in a heap block owned by that object and replaces the block whole
// rather than editing it in place. Plain assignments copy through setValue, while printf, and cat
// on a non-empty text, go through formatText, which estimates a size, formats, and formats again
// if the estimate was short. On both paths the new text is built before the old block is freed, so
// an argument may point into the current text.
constexpr const char *MODULE = "string";

// The size estimate made before formatting: ordinary characters count 1; after '%' width digits are
// skipped, then d x X f count 32, i u 16, c 1, s the argument's length ("(null)" for NULL), %% 1.
// An unknown conversion raises the assertion box and ends the estimate (the arguments after it
// cannot be walked safely); the formatting below is bounded, so a short estimate is only reported.
int estimateLength(const char *format, va_list arguments) {
    // For "No. %3d" the four ordinary characters and the 32 for d give 36; the width digit adds
    // nothing.
    int length = 0;
    for (const char *p = format; *p != 0; p++) {
        if (*p != '%') {
            length++;
            continue;
        }
        p++;
        while (*p >= '0' && *p <= '9')
            p++;
        switch (*p) {
        case 'd':
        case 'x':
        case 'X':
            (void)va_arg(arguments, int);
            length += 32;
            break;
        case 'f':
            (void)va_arg(arguments, double);
            length += 32;
            break;
        case 'i':
        case 'u':
            (void)va_arg(arguments, int);
            length += 16;
            break;
        case 'c':
            (void)va_arg(arguments, int);
            length += 1;
            break;
        case 's': {
            const char *text = va_arg(arguments, const char *);
            length += text != nullptr ? static_cast<int>(std::strlen(text)) : 6;
            break;
        }
        case '%':
            length += 1;
            break;
        // A '%' that ends the format also lands here, with p on the terminator; returning at once
        // keeps the loop's p++ from stepping past it.
        default:
            ASSERT_TEXT(false, "0", "undefined format passed to stringprintf!", MODULE, __LINE__);
            return length;
        }
    }
    return length;
}

// Formats into a new heap text; the buffer is the estimate plus 1, grown when the text is longer.
char *formatText(const char *format, va_list arguments) {
    if (format == nullptr)
        return nullptr;
    va_list walk;
    // Walking the arguments uses a va_list up, so the estimate and each formatting pass get a copy
    // of their own.
    va_copy(walk, arguments);
    int length = estimateLength(format, walk);
    va_end(walk);

    char *buffer = static_cast<char *>(MALLOC(length + 1));
    if (buffer == nullptr)
        return nullptr;
    va_list first;
    va_copy(first, arguments);
    int real_len = std::vsnprintf(buffer, static_cast<size_t>(length) + 1, format, first);
    va_end(first);
    // A formatting error yields an empty text, not NULL.
    if (real_len < 0) {
        buffer[0] = 0;
        return buffer;
    }
    ASSERTPR_AT(real_len <= length, "String.printf overflow", MODULE, __LINE__);
    // vsnprintf returns the full length even when it cuts the text. With "%40d" and a small number
    // the estimate is 32 and real_len 40, so after the assertion a 41-byte block takes the second
    // pass.
    if (real_len > length) {
        FREE(buffer);
        buffer = static_cast<char *>(MALLOC(real_len + 1));
        if (buffer == nullptr)
            return nullptr;
        va_list second;
        va_copy(second, arguments);
        std::vsnprintf(buffer, static_cast<size_t>(real_len) + 1, format, second);
        va_end(second);
    }
    return buffer;
}

} // namespace

String::String(const char *text) {
    setValue(text);
}

String::String(int value) {
    printf("%i", value);
}

String::String(const String &other) {
    setValue(other.value);
}

String::String(String &&other) noexcept : value(std::exchange(other.value, nullptr)) {}

String &String::operator=(const String &other) {
    setValue(other.value);
    return *this;
}

String &String::operator=(String &&other) noexcept {
    // Moving a String onto itself would otherwise free the block and keep pointing at it.
    if (this != &other) {
        FREE(value);
        value = std::exchange(other.value, nullptr);
    }
    return *this;
}

String &String::operator=(const char *text) {
    setValue(text);
    return *this;
}

String::~String() {
    FREE(value);
}

void String::setValue(const char *text) {
    if (text == value)
        return;
    char *copy = nullptr;
    if (text != nullptr) {
        int length = STRLEN(text);
        copy = static_cast<char *>(MALLOC(length + 1));
        // Out of memory keeps the old text.
        if (copy == nullptr)
            return;
        std::memcpy(copy, text, static_cast<size_t>(length) + 1);
    }
    FREE(value);
    value = copy;
}

int String::len() const {
    return STRLEN(value);
}

void String::cat(const char *text) {
    if (text == nullptr || text[0] == 0)
        return;
    // A NULL value must not reach the %s below.
    if (isempty()) {
        setValue(text);
        return;
    }
    String joined;
    joined.printf("%s%s", value, text);
    *this = std::move(joined);
}

void String::catInt(int number) {
    String text(number);
    cat(text.getValue());
}

const char *String::printf(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char *text = formatText(format, arguments);
    va_end(arguments);
    FREE(value);
    value = text;
    return value;
}

bool String::iscaseequal(const char *text) const {
    return strcasecmp(getValueSafe(), text != nullptr ? text : "") == 0;
}

bool String::operator==(const char *text) const {
    // NULL equals only NULL here, so a NULL String differs from "", unlike in iscaseequal.
    if (value == nullptr || text == nullptr)
        return value == text;
    return std::strcmp(value, text) == 0;
}

String StringPrintf(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char *text = formatText(format, arguments);
    va_end(arguments);
    // The constructor copies the text, so the formatted block still has to be freed here.
    String result(text);
    FREE(text);
    return result;
}
