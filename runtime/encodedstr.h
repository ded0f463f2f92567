// EncodedStr: text converted from UTF-8 to another encoding through the host's text service.
#pragma once

#include "runtime/host_codes.h"

#include <cstdint>

class EncodedStr {
  public:
    EncodedStr() = default;
    ~EncodedStr();
    EncodedStr(const EncodedStr &) = delete;
    EncodedStr &operator=(const EncodedStr &) = delete;

    // Converts text (UTF-8) to `encoding`. Answers the converted length, ENCODEDSTR_NO_SERVICE (-5)
    // when no host service converts to that encoding, 0 when host memory ran out, or a negative
    // length from the service (the buffer then stays empty).
    int convertFromUtf8(int32_t encoding, const char *text);

    int32_t getEncodingType() const { return encoding; }
    void *getEncodedBuffer() const { return buffer; }
    int getBufferSize() const { return bufferSize; }
    // Returns a host buffer to the host and empties the string.
    void reset();

    // Whether the system has wide-character file APIs for this encoding (cached after the first
    // question). Linux has none, so this answers 0.
    static int hasWideApi(int32_t encoding);

  private:
    int32_t encoding = 0;
    void *buffer = nullptr;
    int bufferSize = 0;
    bool hostAllocated = false;
};
