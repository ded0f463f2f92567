// The sine-tone converter and its core callback.
#include "tests/host/test_component/sine_converter.h"

#include "runtime/corehandle.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "runtime/hostapi.h"
#include "tests/host/test_component/test_component.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <strings.h>

// Recognises .sine text files, reports their track details and plays them as blocks of PCM sine
// samples. readSineFile requires the .sine suffix in any case and a first line of exactly "sine";
// it adds to the map it is given without clearing it. SineConverter::dispatch decodes the host's
// numbered messages, and the first one for processing opens the song while later ones each produce
// a block until the frames run out. Seeks reach playback through pendingSeekMs, which the core
// callback sets. Further keys in the song file script seeks, button presses and volume requests,
// whose outcome goes to the log.
bool readSineFile(const std::string &path, std::map<std::string, std::string> &values) {
    if (path.size() < 5 || strcasecmp(path.c_str() + path.size() - 5, ".sine") != 0)
        return false;
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    if (!std::getline(file, line) || line != "sine")
        return false;
    while (std::getline(file, line)) {
        // Only the first equals sign splits the line, so title=a=b gives the value a=b. Lines
        // without one are skipped, and a repeated key keeps its last value.
        size_t split = line.find('=');
        if (split != std::string::npos)
            values[line.substr(0, split)] = line.substr(split + 1);
    }
    return true;
}

// The return value says whether the message was handled, while the answer itself goes into result.
// An unknown or null name still counts as handled and answers 0.
int TestBlockInfo::dispatch(int message, void *result, void **arguments, int argumentCount) {
    if (message != 20)
        return 0;
    const char *name = dispatchArgument<const char *>(arguments, argumentCount, 0);
    int32_t answer = 0;
    if (name != nullptr && strcasecmp(name, "srate") == 0)
        answer = srate;
    else if (name != nullptr && strcasecmp(name, "bps") == 0)
        answer = bps;
    else if (name != nullptr && strcasecmp(name, "nch") == 0)
        answer = nch;
    dispatchResult<int32_t>(result, answer);
    return 1;
}

SineConverter::SineConverter() : callback(*this) {}

// Answers 0 for an accepted seek and 1 for one refused because no song is open or the position is
// negative. Other core events are answered with 0.
int SineConverter::Callback::dispatch(int message, void *result, void **arguments, int argumentCount) {
    if (message != CoreCallbackCode::onCoreEvent)
        return 0;
    int32_t event = dispatchArgument<int32_t>(arguments, argumentCount, 0);
    int32_t position = dispatchArgument<int32_t>(arguments, argumentCount, 1);
    int32_t answer = 0;
    if (event == CoreEvent::seek) {
        if (owner.opened && position >= 0) {
            // The seek is only noted here; processData moves the frame counter at the start of its
            // next block. A second seek before then replaces the first.
            owner.pendingSeekMs = position;
            logLine("seek", std::to_string(position));
        } else {
            answer = 1;
        }
    }
    dispatchResult<int32_t>(result, answer);
    return 1;
}

// The fallback is used only when the key is absent. A value that is present but does not start
// with a number reads as 0.
int SineConverter::value(const char *key, int fallback) const {
    auto found = song.find(key);
    return found != song.end() ? std::atoi(found->second.c_str()) : fallback;
}

bool SineConverter::open(const std::string &path) {
    // readSineFile only adds and overwrites keys, so without this the keys of an earlier song
    // would remain.
    song.clear();
    if (!readSineFile(path, song))
        return false;
    srate = value("srate", 48000);
    bps = value("bps", 16);
    nch = value("nch", 2);
    blockFrames = value("block_frames", 1000);
    frequency = value("frequency", 440);
    // Widening before the multiplication matters for long songs: 3600000 ms * 48000 is
    // 172800000000, too large for 32 bits, before the division brings it to 172800000 frames.
    totalFrames = static_cast<int64_t>(value("length_ms", 1000)) * srate / 1000;
    frame = 0;
    opened = true;
    if (value("remember", 0) == 1) {
        // Per-song data kept by the host between runs, as a player keeps per-song preferences.
        int32_t count = 0;
        // Any answer but 1 counts as no stored value. The first run therefore logs 0 and stores 1,
        // and the next logs 1 if the host kept it.
        if (api->getMetaData(path.c_str(), "PlayCount", &count, 4, 2) != 1)
            count = 0;
        logLine("play_count", std::to_string(count));
        count++;
        api->setMetaData(path.c_str(), "PlayCount", &count, 4, 2);
    }
    return true;
}

// Produces at most one block per call and returns 1, or returns 0 once the song has ended. A
// waiting seek is applied first, so the position checks and the block already use the new place.
int32_t SineConverter::processData(Dispatchable *chunkList) {
    // Taking the value and resetting it in one atomic step means a seek arriving from another
    // thread in between is not lost. -1 stands for no seek, as 0 is a valid target.
    int32_t seekTo = pendingSeekMs.exchange(-1);
    // At 48000 Hz a seek to 2500 ms becomes frame 120000.
    if (seekTo >= 0)
        frame = static_cast<int64_t>(seekTo) * srate / 1000;
    int64_t positionMs = frame * 1000 / srate;
    // Scripted requests to the core, made from the playback thread as a converter would.
    if (!seekSent && value("seek_at_ms", -1) >= 0 && positionMs >= value("seek_at_ms", -1)) {
        // Set before the core is called, so the request is made once even if the seek leads back
        // to before its trigger position. The trigger compares with >= because positions advance a
        // block at a time and may step over the exact millisecond.
        seekSent = true;
        CoreHandle core;
        logLine("seek_answer", std::to_string(core.seek(value("seek_to_ms", 0))));
    }
    if (!buttonSent && value("button_at_ms", -1) >= 0 && positionMs >= value("button_at_ms", -1)) {
        buttonSent = true;
        CoreHandle core;
        logLine("status", std::to_string(core.getStatus()));
        const char *playing = core.getCurrentPlaystring();
        logLine("playstring", playing != nullptr ? playing : "(null)");
        core.userButton(value("button", CoreButton::next));
    }
    // Checked after the pending seek, so a seek back from the end continues the song and one past
    // the end finishes it.
    if (frame >= totalFrames)
        return 0;
    // A converter that scales its own samples takes the host's volume; this one then leaves its
    // samples as they are, so the output shows whether the host scaled them again.
    if (value("takes_volume", 0) != 0) {
        // The volume is requested for every block, but only the first answer is logged.
        int32_t volume = dispatchCall<int32_t>(chunkList, ChunkListCode::takeVolume, -1);
        if (!volumeLogged)
            logLine("volume_taken", std::to_string(volume));
        volumeLogged = true;
    }
    // The last block is cut to what remains: 4800 frames in blocks of 1000 give four full blocks
    // and one of 800.
    int64_t frames = totalFrames - frame < blockFrames ? totalFrames - frame : blockFrames;
    int sampleBytes = bps / 8;
    block.assign(static_cast<size_t>(frames * nch * sampleBytes), '\0');
    for (int64_t i = 0; i < frames; i++) {
        // The phase comes from the absolute frame number, so consecutive blocks join without a
        // jump.
        double sample = 0.5 * std::sin(2 * M_PI * frequency * static_cast<double>(frame + i) / srate);
        int64_t full = static_cast<int64_t>(std::lround(sample * 2147483647.0));
        for (int c = 0; c < nch; c++) {
            unsigned char *at = reinterpret_cast<unsigned char *>(block.data()) + (i * nch + c) * sampleBytes;
            // Unsigned conversion keeps the two's complement bits of negative samples, so the
            // shifts below can pick out bytes.
            uint32_t u = static_cast<uint32_t>(full);
            // 8-bit PCM is unsigned, so flipping the top bit moves silence from 0 to 128. Wider
            // samples take the highest bytes, lowest first: at 16 bits the shifts are 16 and 24,
            // and a peak of 0x40000000 becomes 00 40.
            if (bps == 8)
                at[0] = static_cast<unsigned char>((u >> 24) ^ 0x80);
            else
                for (int b = 0; b < sampleBytes; b++)
                    at[b] = static_cast<unsigned char>(u >> (32 - 8 * sampleBytes + 8 * b));
        }
    }
    frame += frames;
    // The format is filled in before the block is sent, because the receiver gets a pointer to
    // info and asks it by name. Both block and info are members, so they outlast the call.
    info.srate = srate;
    info.bps = bps;
    info.nch = nch;
    dispatchSend(chunkList, 10, static_cast<const char *>("PCM"), static_cast<const void *>(block.data()),
                 static_cast<int32_t>(block.size()), static_cast<Dispatchable *>(&info));
    return 1;
}

int SineConverter::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case 10: { // canConvertFrom(reader, name, chunk type)
        const char *name = dispatchArgument<const char *>(arguments, argumentCount, 1);
        std::map<std::string, std::string> values;
        // The file is opened and parsed here, so a .sine name without the right first line is
        // refused too.
        dispatchResult<int32_t>(result, name != nullptr && readSineFile(name, values) ? 1 : 0);
        return 1;
    }
    case 30: { // getInfos(track info)
        Dispatchable *track = dispatchArgument<Dispatchable *>(arguments, argumentCount, 0);
        const char *path = dispatchCall<const char *>(track, 100, "");
        std::map<std::string, std::string> values;
        if (!readSineFile(path, values)) {
            // A file that cannot be read answers 0, but the message still counts as handled.
            dispatchResult<int32_t>(result, 0);
            return 1;
        }
        if (values.count("title"))
            dispatchSend(track, 310, values["title"].c_str());
        for (const char *field : {"composer", "pianist", "source roll"})
            if (values.count(field))
                dispatchSend(track, 205, field, values[field].c_str(), int32_t{256}, int32_t{0}, int32_t{0});
        dispatchSend(track, 390, static_cast<int32_t>(std::atoi(values["length_ms"].c_str())));
        dispatchSend(track, 350, "Sine tone");
        dispatchSend(track, 215, "TempoPercent", int32_t{100}, int32_t{0}, int32_t{0}, int32_t{0});
        dispatchResult<int32_t>(result, 1);
        return 1;
    }
    case 40: { // processData(track info, chunk list, stop flag)
        Dispatchable *track = dispatchArgument<Dispatchable *>(arguments, argumentCount, 0);
        Dispatchable *chunks = dispatchArgument<Dispatchable *>(arguments, argumentCount, 1);
        // Opening waits for the first processing message, because the path comes from the track
        // object. If it fails, opened stays false and the next message tries again.
        if (!opened) {
            const char *path = dispatchCall<const char *>(track, 100, "");
            logLine("title_seen", dispatchCall<const char *>(track, 300, ""));
            logLine("composer_seen", dispatchCall<const char *>(track, 220, "", "composer"));
            if (!open(path)) {
                dispatchResult<int32_t>(result, 0);
                return 1;
            }
        }
        dispatchResult<int32_t>(result, processData(chunks));
        return 1;
    }
    case 50:
        dispatchResult<int32_t>(result, -1);
        return 1;
    case 70:
        // The callback is a member of this converter, so the pointer is valid only while the
        // converter exists.
        dispatchResult<Dispatchable *>(result, &callback);
        return 1;
    case 100:
        logLine("core_token", std::to_string(dispatchArgument<int32_t>(arguments, argumentCount, 0)));
        return 1;
    default:
        return 0;
    }
}
