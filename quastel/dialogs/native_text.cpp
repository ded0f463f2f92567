// Conversion of dialog texts to the native encoding.
#include "quastel/dialogs/native_text.h"

#include "runtime/encodedstr.h"

std::string nativeText(const char *text) {
    if (text == nullptr)
        return {};
    EncodedStr native;
    int length = native.convertFromUtf8(Encoding::native, text);
    if (length <= 0 || native.getEncodedBuffer() == nullptr)
        return text;
    if (length > native.getBufferSize())
        length = native.getBufferSize();
    std::string converted(static_cast<const char *>(native.getEncodedBuffer()), static_cast<size_t>(length));
    // The converted text need not be terminated; a terminator inside ends it.
    size_t end = converted.find('\0');
    return end == std::string::npos ? converted : converted.substr(0, end);
}
