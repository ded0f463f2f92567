// Calling a Dispatchable and unpacking the arguments of a dispatched message.
#pragma once

#include "runtime/dispatchable.h"

#include <cstdint>
#include <type_traits>

// Sends a message whose result is of type R (int32_t, a pointer or a GUID) and returns it, or
// `fallback` when the object is NULL or does not know the message. Each argument is passed by value;
// arguments[i] points to the copy (an int32_t, a pointer, a const char * or a GUID).
template <class R, class... Arguments>
R dispatchCall(Dispatchable *target, int message, R fallback, Arguments... values) {
    static_assert(sizeof(R) == 4 || sizeof(R) == sizeof(void *) || sizeof(R) == 16,
                  "unsupported result form");
    if (target == nullptr)
        return fallback;
    R result = fallback;
    if constexpr (sizeof...(Arguments) == 0) {
        if (target->dispatch(message, &result, nullptr, 0) == 0)
            return fallback;
    } else {
        void *arguments[] = {static_cast<void *>(&values)...};
        if (target->dispatch(message, &result, arguments, static_cast<int>(sizeof...(Arguments))) == 0)
            return fallback;
    }
    return result;
}

// Sends a message that has no result; answers the object's dispatch return value (0 when unknown).
template <class... Arguments> int dispatchSend(Dispatchable *target, int message, Arguments... values) {
    if (target == nullptr)
        return 0;
    if constexpr (sizeof...(Arguments) == 0) {
        return target->dispatch(message, nullptr, nullptr, 0);
    } else {
        void *arguments[] = {static_cast<void *>(&values)...};
        return target->dispatch(message, nullptr, arguments, static_cast<int>(sizeof...(Arguments)));
    }
}

// Read side: argument i of a dispatched message as a value of type T; a missing argument reads as
// a zero value, so a short argument list never reads past the array.
template <class T> T dispatchArgument(void **arguments, int argumentCount, int index) {
    static_assert(std::is_trivially_copyable_v<T>, "arguments are plain values");
    if (arguments == nullptr || index < 0 || index >= argumentCount || arguments[index] == nullptr)
        return T{};
    return *static_cast<T *>(arguments[index]);
}

// Writes a result of type T when the caller passed storage for it.
template <class T> void dispatchResult(void *result, T value) {
    static_assert(std::is_trivially_copyable_v<T>, "results are plain values");
    if (result != nullptr)
        *static_cast<T *>(result) = value;
}
