// The metadata service: declares to the host the per-song numeric fields that the converter
// keeps in the host's metadata database.
#pragma once

#include <cstdint>

#include "runtime/dispatchable.h"

// Messages of the metadata service.
namespace MetaDataCode {
enum : int {
    hasField = 10,     // name, type -> 1 when declared (type 0 matches any)
    enumField = 20,    // index, name buffer, buffer size, &type, &value2, &value3 -> 1, or 0 past the end
    changeNotice = 30, // identifier, five values -> 1
    getGuid = 40,      // -> the identifier
    getOwnerName = 50, // -> owner name
};
} // namespace MetaDataCode

// Type code of a 32-bit integer field.
inline constexpr int32_t METADATA_TYPE_INT32 = 2;

// {7FB25010-E35A-4dee-B2FD-D6D6DBFC5A6B}
inline constexpr GUID METADATA_SERVICE_GUID = {
    0x7FB25010, 0xE35A, 0x4DEE, {0xB2, 0xFD, 0xD6, 0xD6, 0xDB, 0xFC, 0x5A, 0x6B}};

struct MetaDataField {
    const char *name;
    int32_t type;
    int32_t value2;
    int32_t value3;
};

class MetaDataService : public Dispatchable {
  public:
    // The name of the service's factory.
    static const char *getServiceName() { return "MetaData Service"; }
    static int32_t getServiceType();

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    int hasField(const char *name, int32_t type) const;
    // Copies the declaration of field `index`; the name is cut to the buffer and always terminated.
    int enumField(int32_t index, char *nameBuffer, int32_t bufferSize, int32_t *type, int32_t *value2,
                  int32_t *value3) const;
    GUID getGuid() const { return METADATA_SERVICE_GUID; }
    const char *getOwnerName() const { return "klavex"; }

    static int fieldCount();

    virtual ~MetaDataService() = default;
};
