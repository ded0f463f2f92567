// EncodedStr: conversion from UTF-8 through the host's `utf8` service, into host memory.
#include "runtime/encodedstr.h"

#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"
#include "runtime/servicei.h"
#include "runtime/std.h"

namespace {

// The first `utf8` service instance that converts to encoding; the others are given back.
Dispatchable *findConverter(int32_t encoding) {
    if (api == nullptr)
        return nullptr;
    // The number of services is not known beforehand, so a NULL factory ends the search, while one
    // that yields no instance is passed over. The returned instance is still held, and the caller
    // must release it.
    for (int32_t n = 0;; n++) {
        Dispatchable *factory = api->enumService(ServiceType::utf8, n);
        if (factory == nullptr)
            return nullptr;
        Dispatchable *instance = takeServiceInstance(factory);
        if (instance == nullptr)
            continue;
        if (dispatchCall<int32_t>(instance, Utf8ServiceCode::canConvert, 0, encoding) != 0)
            return instance;
        api->releaseService(instance);
    }
}

// Linux has no wide-character file API, so the probe (a failing wide open) has nothing to call.
int probeWideFileApi() {
    return 0;
}

} // namespace

EncodedStr::~EncodedStr() {
    reset();
}

void EncodedStr::reset() {
    // Memory from sysMalloc must go back through sysFree. The fields are cleared in any case, so a
    // second reset frees nothing twice.
    if (buffer != nullptr && hostAllocated && api != nullptr)
        api->sysFree(buffer);
    buffer = nullptr;
    bufferSize = 0;
    hostAllocated = false;
}

int EncodedStr::convertFromUtf8(int32_t wantedEncoding, const char *text) {
    // Dropping the old buffer first leaves the string empty on every failing return below,
    // although the wanted encoding is already recorded.
    reset();
    encoding = wantedEncoding;
    Dispatchable *converter = findConverter(wantedEncoding);
    if (converter == nullptr)
        return ENCODEDSTR_NO_SERVICE;

    int32_t textLength = STRLEN(text);
    int32_t size =
        dispatchCall<int32_t>(converter, Utf8ServiceCode::convertedSize, 0, wantedEncoding, text, textLength);
    void *u8str = size > 0 ? api->sysMalloc(size) : nullptr;
    if (size > 0)
        ASSERTPR_AT(u8str != NULL, "Malloc failed in string converter\n", "encodedstr", __LINE__);
    // A size of 0 or less skips the allocation and answers -1; a positive size without memory
    // answers 0.
    if (u8str == nullptr) {
        api->releaseService(converter);
        return size > 0 ? 0 : -1;
    }

    int32_t length = dispatchCall<int32_t>(converter, Utf8ServiceCode::convert, -1, wantedEncoding, text,
                                           textLength, u8str, size);
    if (length < 0) {
        api->sysFree(u8str);
    } else {
        buffer = u8str;
        // This is the capacity, not the text length: with size 12 and length 10, getBufferSize
        // answers 12 and the caller gets 10.
        bufferSize = size;
        hostAllocated = true;
    }
    api->releaseService(converter);
    return length;
}

int EncodedStr::hasWideApi(int32_t encoding) {
    if (encoding != Encoding::native && encoding != Encoding::utf16)
        return 0;
    // -1 means not yet probed; a stored 0 also counts as an answer, so the probe is not repeated.
    static int cached = -1;
    if (cached < 0)
        cached = probeWideFileApi();
    return cached;
}
