// The host's text-conversion service (type `utf8`): UTF-8 to the locale's encoding (`natv`),
// UTF-16 (`u-16`) or UTF-8 itself, through iconv.
#pragma once

#include "runtime/dispatchable.h"

#include <cstdint>
#include <string>

namespace host {

class TextService : public Dispatchable {
  public:
    TextService();
    virtual ~TextService() = default;

    int dispatch(int message, void *result, void **arguments, int argumentCount) override;

    // The iconv name of an encoding code; empty when the code is not supported.
    std::string encodingName(int32_t encoding) const;
    // Converts UTF-8 text (length bytes) to the encoding, with a terminating zero unit; false
    // when the text cannot be converted.
    bool convert(int32_t encoding, const char *text, int32_t length, std::string &out) const;

  private:
    std::string nativeEncoding;
};

} // namespace host
