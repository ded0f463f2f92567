// UTF-8 conversion through iconv. The locale's encoding is read from the environment's locale
// without changing the process's own locale.
#include "host/api/text_service.h"

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace host {

// Reads the encoding from a locale object of its own, so nothing depends on setlocale having been
// called. nativeEncoding is set here once, and encodingName relies on it not being empty.
TextService::TextService() {
    locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (environment != static_cast<locale_t>(nullptr)) {
        // The name is copied into the string before freelocale, since the returned pointer may
        // belong to the locale object.
        nativeEncoding = nl_langinfo_l(CODESET, environment);
        freelocale(environment);
    }
    // Reached when no locale could be made or it reported no codeset. The fallback is the name
    // glibc gives plain ASCII.
    if (nativeEncoding.empty())
        nativeEncoding = "ANSI_X3.4-1968";
}

std::string TextService::encodingName(int32_t encoding) const {
    if (encoding == Encoding::native)
        return nativeEncoding;
    // Naming the byte order keeps iconv from writing a byte order mark in front of the text.
    if (encoding == Encoding::utf16)
        return "UTF-16LE";
    if (encoding == Encoding::utf8)
        return "UTF-8";
    return {};
}

// A null text is accepted with length 0 and yields just the terminating unit. On failure out is
// left empty, because it is cleared first and assigned at the end.
bool TextService::convert(int32_t encoding, const char *text, int32_t length, std::string &out) const {
    out.clear();
    std::string target = encodingName(encoding);
    if (target.empty() || length < 0 || (text == nullptr && length > 0))
        return false;
    size_t unit = encoding == Encoding::utf16 ? 2 : 1;
    iconv_t converter = iconv_open(target.c_str(), "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four bytes of room per input byte plus 8: a 10-byte text starts with 48. The 8 keeps the
    // buffer from being empty for length 0, so the doubling below has something to double.
    std::string buffer(static_cast<size_t>(length) * 4 + 8, '\0');
    char *input = const_cast<char *>(text);
    size_t inputLeft = static_cast<size_t>(length);
    char *output = buffer.data();
    size_t outputLeft = buffer.size();
    bool ok = true;
    while (inputLeft > 0) {
        if (iconv(converter, &input, &inputLeft, &output, &outputLeft) == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                // iconv has already moved input past what it converted, so the loop resumes there.
                // The resize may move the storage, so output is rebuilt from the used count: with
                // 48 bytes full, the buffer grows to 96 and writing goes on at offset 48.
                size_t used = buffer.size() - outputLeft;
                buffer.resize(buffer.size() * 2);
                output = buffer.data() + used;
                outputLeft = buffer.size() - used;
                continue;
            }
            // Invalid UTF-8, or a sequence cut off at the end of the text, fails the whole
            // conversion; no partial text is returned.
            ok = false;
            break;
        }
    }
    iconv_close(converter);
    if (!ok)
        return false;
    out.assign(buffer.data(), buffer.size() - outputLeft);
    out.append(unit, '\0');
    return true;
}

// Returns 1 for a message it handles, even when the conversion itself fails, and 0 for an unknown
// one. Failure of a conversion is told through result, as -1.
int TextService::dispatch(int message, void *result, void **arguments, int argumentCount) {
    int32_t encoding = dispatchArgument<int32_t>(arguments, argumentCount, 0);
    switch (message) {
    case Utf8ServiceCode::canConvert:
        dispatchResult<int32_t>(result, encodingName(encoding).empty() ? 0 : 1);
        return 1;
    // Runs the full conversion and keeps just its size. The size includes the terminating unit, so
    // it is the smallest buffer size the convert message accepts.
    case Utf8ServiceCode::convertedSize: {
        const char *text = dispatchArgument<const char *>(arguments, argumentCount, 1);
        int32_t length = dispatchArgument<int32_t>(arguments, argumentCount, 2);
        std::string converted;
        dispatchResult<int32_t>(
            result, convert(encoding, text, length, converted) ? static_cast<int32_t>(converted.size()) : -1);
        return 1;
    }
    case Utf8ServiceCode::convert: {
        const char *text = dispatchArgument<const char *>(arguments, argumentCount, 1);
        int32_t length = dispatchArgument<int32_t>(arguments, argumentCount, 2);
        char *buffer = dispatchArgument<char *>(arguments, argumentCount, 3);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 4);
        std::string converted;
        // The answer is the length without the terminating unit; a buffer too small is a failure.
        int32_t answer = -1;
        if (buffer != nullptr && size > 0 && convert(encoding, text, length, converted) &&
            converted.size() <= static_cast<size_t>(size)) {
            std::memcpy(buffer, converted.data(), converted.size());
            // For "ab" in UTF-16, converted holds 6 bytes, so size must be at least 6 and the
            // answer is 4.
            size_t unit = encoding == Encoding::utf16 ? 2 : 1;
            answer = static_cast<int32_t>(converted.size() - unit);
        }
        dispatchResult<int32_t>(result, answer);
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace host
