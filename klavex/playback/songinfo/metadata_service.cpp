// The metadata service.
#include "klavex/playback/songinfo/metadata_service.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

namespace {

// The fields, in the order the host enumerates them.
constexpr MetaDataField fields[] = {
    {"TempoPercent", METADATA_TYPE_INT32, 0, 0},
    {"VolumeOffset", METADATA_TYPE_INT32, 0, 0},
    {"TransposeOffset", METADATA_TYPE_INT32, 0, 0},
};
// Taken from the table itself, so a new row reaches the enumeration and the count without a second
// edit.
constexpr int numFields = static_cast<int>(sizeof fields / sizeof fields[0]);

// Output pointers are optional: a null one means the caller does not want that value. Both
// parameters share T, so the pointed-to type must match the value's type exactly.
template <class T> void storeIfGiven(T *target, T value) {
    if (target != nullptr)
        *target = value;
}

} // namespace

int32_t MetaDataService::getServiceType() {
    return ServiceType::mtdt;
}

int MetaDataService::fieldCount() {
    return numFields;
}

// Names match without regard to case, and the type must match too unless it is 0: "tempopercent"
// with type 2 or 0 gives 1, with type 3 gives 0. A null name matches nothing.
int MetaDataService::hasField(const char *name, int32_t type) const {
    if (name == nullptr)
        return 0;
    for (const MetaDataField &field : fields)
        if (strcasecmp(field.name, name) == 0 && (type == 0 || type == field.type))
            return 1;
    return 0;
}

int MetaDataService::enumField(int32_t index, char *nameBuffer, int32_t bufferSize, int32_t *type,
                               int32_t *value2, int32_t *value3) const {
    // Indexes run from 0 to numFields - 1. Outside that range the buffer and the output values are
    // left untouched.
    if (index < 0 || index >= numFields)
        return 0;
    const MetaDataField &field = fields[index];
    if (nameBuffer != nullptr && bufferSize > 0) {
        // One byte is held back for the terminator: a buffer of 8 receives "TempoPe" and the 0.
        // The bufferSize > 0 test above must come first, because a size of 0 would wrap to a huge
        // unsigned count here.
        size_t length = std::min(std::strlen(field.name), static_cast<size_t>(bufferSize) - 1);
        std::memcpy(nameBuffer, field.name, length);
        nameBuffer[length] = 0;
    }
    storeIfGiven(type, field.type);
    storeIfGiven(value2, field.value2);
    storeIfGiven(value3, field.value3);
    return 1;
}

// The return value says only whether the message is known; the answer itself goes through result.
// A hasField for an undeclared name therefore returns 1 with 0 stored in result.
int MetaDataService::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case MetaDataCode::hasField:
        dispatchResult<int32_t>(result, hasField(dispatchArgument<const char *>(arguments, argumentCount, 0),
                                                 dispatchArgument<int32_t>(arguments, argumentCount, 1)));
        return 1;
    case MetaDataCode::enumField:
        dispatchResult<int32_t>(result, enumField(dispatchArgument<int32_t>(arguments, argumentCount, 0),
                                                  dispatchArgument<char *>(arguments, argumentCount, 1),
                                                  dispatchArgument<int32_t>(arguments, argumentCount, 2),
                                                  dispatchArgument<int32_t *>(arguments, argumentCount, 3),
                                                  dispatchArgument<int32_t *>(arguments, argumentCount, 4),
                                                  dispatchArgument<int32_t *>(arguments, argumentCount, 5)));
        return 1;
    case MetaDataCode::changeNotice:
        // Accepted; the converter itself stores what changed.
        dispatchResult<int32_t>(result, 1);
        return 1;
    case MetaDataCode::getGuid:
        dispatchResult<GUID>(result, getGuid());
        return 1;
    case MetaDataCode::getOwnerName:
        dispatchResult<const char *>(result, getOwnerName());
        return 1;
    default:
        return 0;
    }
}
