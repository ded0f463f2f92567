// Per-song preferences through the host's metadata.
#include "klavex/playback/converter/song_preferences.h"

#include "runtime/hostapi.h"

namespace {
constexpr int32_t METADATA_INTEGER_TYPE = 2;
// Must stay the size of the int32_t whose address both calls pass.
constexpr int32_t INTEGER_SIZE = 4;
} // namespace

bool readSongPreference(const std::string &songName, const char *field, int32_t &value) {
    // Without a host the && stops here, so value keeps what the caller put in it.
    return api != nullptr &&
           api->getMetaData(songName.c_str(), field, &value, INTEGER_SIZE, METADATA_INTEGER_TYPE) == 1;
}

void storeSongPreference(const std::string &songName, const char *field, int32_t value) {
    // With no host the value is dropped and the caller gets no sign of it.
    if (api != nullptr)
        api->setMetaData(songName.c_str(), field, &value, INTEGER_SIZE, METADATA_INTEGER_TYPE);
}
