// Choosing the sink from the output setting.
#include "host/playback/audio_sink.h"

#include <algorithm>
#include <cctype>

namespace host {

namespace {

bool endsWith(const std::string &text, const std::string &suffix) {
    // Needed before the comparison, which reads as many characters of text as suffix has.
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
        // tolower is undefined for negative char values, which bytes of UTF-8 names can be; hence
        // the casts.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

// The fixed names must match in case, the endings need not: "NULL" is refused, "Song.WAV"
// accepted. Names accepted here must also be handled in makeAudioSink(); why is set only on
// refusal.
bool namesAnOutput(const std::string &output, std::string &why) {
    if (output.empty() || output == "audio" || output == "DirectSound" || output == "null" ||
        endsWith(output, ".wav") || endsWith(output, ".flac"))
        return true;
    why = "unknown output \"" + output + "\": use audio, null, or a file name ending in .wav or .flac";
    return false;
}

std::unique_ptr<AudioSink> makeAudioSink(const std::string &output, bool realtime, std::string &error) {
    if (output.empty() || output == "audio" || output == "DirectSound")
        return makeSoundCardSink();
    if (output == "null")
        return makeNullSink(realtime);
    if (endsWith(output, ".wav"))
        return makeSoundFileSink(output, false);
    if (endsWith(output, ".flac"))
        return makeSoundFileSink(output, true);
    // Reached only by names the check refuses too, so it is called just to fill in the error.
    namesAnOutput(output, error);
    return nullptr;
}

} // namespace host
