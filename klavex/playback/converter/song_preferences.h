// The per-song tempo and transposition the converter keeps in the host's metadata, keyed by the
// song's name, as 4-byte integers.
#pragma once

#include <cstdint>
#include <string>

inline constexpr const char *TEMPO_PREFERENCE_FIELD = "TempoPercent";
inline constexpr const char *TRANSPOSE_PREFERENCE_FIELD = "TransposeOffset";

// The stored value; false when the host has none (or there is no host).
bool readSongPreference(const std::string &songName, const char *field, int32_t &value);
void storeSongPreference(const std::string &songName, const char *field, int32_t value);
