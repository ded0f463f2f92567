// Plays an arbitrary song file through the converter as the host would: the song information,
// then processData call after call, with a seek and a MIDI reset from the core callback, the
// settings taken from the input, the interface device and MIDI ports in their file and virtual
// forms, and optionally a Superscan console fed and ticked along. Nothing may crash, read outside
// a buffer or hang, whatever the file holds.
//
// Input: a 13-byte header, then the song file (its first MAX_SONG_SIZE bytes are played).
//   0      song kind: .pc, .mid, .esq, .fil, .evt (modulo 5)
//   1      UseHW, PCMIDIOut, HalfSpeed, SwapChannels, console, ForceSoftPedal, EnableMIDIIn,
//          RememberSongPrefs (bit 0 to bit 7)
//   2      SuperscanMode (bits 0-1, modulo 3), MIDI output (bits 2-3: the port, the software
//          synthesizer, a missing port, none), console ticks per call (bits 4-5), a MIDI reset
//          with the seek (bit 6), a remote information request with the seek (bit 7)
//   3      TransposeOffset, -24..24
//   4      TempoPercent, 0..255 (the converter clamps it)
//   5      VolumeOffset, -32..32
//   6-7    Datarate, signed 16 bits
//   8-10   seek position in ms
//   11     the outputs' delays: 0 keeps the settings' own; otherwise DisplaySyncOffset (bits 0-3) and
//          MIDISyncOffset (bits 4-7) in steps of SYNC_STEP_MS, so that the song's frames and MIDI
//          reach the outputs within the few calls played
//   12     the call before which the seek arrives (modulo MAX_CALLS)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "klavex/display/console/superscan_console.h"
#include "klavex/playback/converter/display_links.h"
#include "klavex/playback/converter/pianocorder_converter.h"
#include "klavex/playback/convertermidi/converter_midi.h"
#include "klavex/settings/settings.h"
#include "platform/messagebox/message_box.h"
#include "platform/timer/clock.h"
#include "runtime/dispatchcall.h"
#include "tests/support/fake_host.h"
#include "tests/support/fake_playback.h"
#include "tests/support/temporary_folder.h"
#include "tools/fuzz/support/scratch_files.h"

#include <sanitizer/asan_interface.h>

namespace {

constexpr size_t HEADER_SIZE = 13;
// Each input is played for a few blocks only, and only so much of it is the song, so that the
// fuzzer tries many inputs a second: the paths of a song's first frames, a short song's end, a
// seek and the settings are all reached within them.
constexpr int MAX_CALLS = 16;
constexpr size_t MAX_SONG_SIZE = 2048;
constexpr int SYNC_STEP_MS = 40;
constexpr const char *EXTENSIONS[] = {".pc", ".mid", ".esq", ".fil", ".evt"};
constexpr const char *MIDI_OUT_NAMES[] = {"Synth", "FLUID Synth", "Missing Port", ""};

std::unique_ptr<support::TemporaryProfile> profile;
// The scratch files, one song file per kind and the interface device, named once.
std::string songPaths[std::size(EXTENSIONS)];
std::string devicePath;
int boxesShown = 0;

int countBox(const char *, const char *, unsigned flags, void *) {
    boxesShown++;
    return platform::defaultMessageBoxAnswer(flags);
}

void removeProfile() {
    profile.reset();
}

// Checks that every block lies inside memory the converter owns (AddressSanitizer's shadow) and
// reads its format.
class CheckedChunks final : public Dispatchable {
  public:
    int dispatch(int message, void *, void **arguments, int argumentCount) override {
        if (message != ChunkListCode::addChunk)
            return 0;
        const auto *data = dispatchArgument<const uint8_t *>(arguments, argumentCount, 1);
        int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 2);
        // A block is whole 16-bit stereo sample frames.
        if (data == nullptr || size <= 0 || size % 4 != 0 ||
            __asan_region_is_poisoned(const_cast<uint8_t *>(data), static_cast<size_t>(size)) != nullptr) {
            std::fprintf(stderr, "converter delivered a bad block: %p, %d bytes\n",
                         static_cast<const void *>(data), size);
            std::abort();
        }
        checksum += data[0] + data[size - 1];
        Dispatchable *info = dispatchArgument<Dispatchable *>(arguments, argumentCount, 3);
        checksum += static_cast<uint32_t>(dispatchCall<int32_t>(info, BlockInfoCode::getInfo, 0, "srate"));
        checksum += static_cast<uint32_t>(dispatchCall<int32_t>(info, BlockInfoCode::getInfo, 0, "nch"));
        return 1;
    }
    uint64_t checksum = 0;
};

struct Header {
    size_t kind;
    uint8_t flags;
    uint8_t modes;
    int transpose;
    int tempo;
    int volumeOffset;
    int dataRate;
    int32_t seekMs;
    uint8_t syncOffsets;
    int seekCall;

    explicit Header(const uint8_t *data)
        : kind(data[0] % 5), flags(data[1]), modes(data[2]), transpose(static_cast<int8_t>(data[3]) % 25),
          tempo(data[4]), volumeOffset(static_cast<int8_t>(data[5]) % 33),
          dataRate(static_cast<int16_t>(data[6] << 8 | data[7])),
          seekMs(data[8] << 16 | data[9] << 8 | data[10]), syncOffsets(data[11]),
          seekCall(data[12] % MAX_CALLS) {}
    bool flag(int bit) const { return (flags >> bit) & 1; }
};

void setSettings(support::FakeHost &host, const Header &header) {
    auto setBool = [&](const char *name, bool value) { host.settings[name] = value ? "1" : "0"; };
    setBool("UseHW", header.flag(0));
    setBool("PCMIDIOut", header.flag(1));
    setBool("HalfSpeed", header.flag(2));
    setBool("SwapChannels", header.flag(3));
    setBool("ForceSoftPedal", header.flag(5));
    setBool("EnableMIDIIn", header.flag(6));
    setBool("RememberSongPrefs", header.flag(7));
    host.settings["MIDIInDevName"] = "Keys";
    host.settings["SuperscanMode"] = std::to_string((header.modes & 3) % 3);
    host.settings["MIDIOutDevName"] = MIDI_OUT_NAMES[(header.modes >> 2) & 3];
    host.settings["TransposeOffset"] = std::to_string(header.transpose);
    host.settings["TempoPercent"] = std::to_string(header.tempo);
    host.settings["VolumeOffset"] = std::to_string(header.volumeOffset);
    host.settings["Datarate"] = std::to_string(header.dataRate);
    if (header.syncOffsets != 0) {
        host.settings["DisplaySyncOffset"] = std::to_string((header.syncOffsets & 15) * SYNC_STEP_MS);
        host.settings["MIDISyncOffset"] = std::to_string((header.syncOffsets >> 4) * SYNC_STEP_MS);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    std::atexit(removeProfile);
    // The MIDI system and the interface device read these once, on first use.
    profile = std::make_unique<support::TemporaryProfile>();
    ::setenv("STUDIO_MIDI", "virtual", 1);
    ::setenv("STUDIO_MIDI_OUTS", "Synth;FLUID Synth", 1);
    ::setenv("STUDIO_MIDI_INS", "Keys", 1);
    ::unsetenv("STUDIO_MIDI_LOG");
    ::unsetenv("STUDIO_MIDI_FEED");
    for (size_t kind = 0; kind < std::size(EXTENSIONS); kind++)
        songPaths[kind] = fuzz::scratchPath(std::string("song") + EXTENSIONS[kind]);
    devicePath = fuzz::scratchPath("device.bin");
    ::setenv("STUDIO_PIANOCORDER_DEVICE", devicePath.c_str(), 1);
    ::unsetenv("STUDIO_PIANOCORDER_RATE_LOG");
    ::unsetenv("STUDIO_MESSAGEBOX_LOG");
    platform::setMessageBoxHandler(countBox, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < HEADER_SIZE)
        return 0;
    const Header header(data);
    const std::string &songPath = songPaths[header.kind];
    fuzz::writeScratchFile(songPath, data + HEADER_SIZE, std::min(size - HEADER_SIZE, MAX_SONG_SIZE));
    if (header.flag(0))
        fuzz::writeScratchFile(devicePath, nullptr, 0);

    static platform::FakeClock clock(0, 1767225600);
    support::FakeHost host;
    host.offerCore();
    host.core.everyTokenValid = true;
    for (const GUID &guid :
         {HOST_FADING_CFGITEM_GUID, HOST_CROSSFADE_CFGITEM_GUID, HOST_CROSSFADE_TIMING_CFGITEM_GUID})
        host.item(guid);
    host.item(HOST_OUTPUT_CFGITEM_GUID)->values["Output"] = "DirectSound";
    host.install();
    setSettings(host, header);
    loadLiveValues();
    rebuildPianoMuted();
    midiErrorShown = false;
    remoteInfoRequest = false;
    remoteUserTextRequest = false;

    std::unique_ptr<SuperscanConsole> console;
    if (header.flag(4)) {
        console = std::make_unique<SuperscanConsole>();
        SuperscanConsole::instance.set(console.get());
    }
    const int ticksPerCall = (header.modes >> 4) & 3;

    support::FakeTrackInfo trackInfo;
    trackInfo.path = songPath;
    host.core.playstring = "file:" + songPath;
    CheckedChunks chunks;
    {
        PianocorderConverter converter(clock);
        converter.midiHandling().setPause([](int) {});
        dispatchCall<int32_t>(&converter, ConverterCode::getInfos, 0,
                              static_cast<Dispatchable *>(&trackInfo));
        Dispatchable *callback =
            dispatchCall<Dispatchable *>(&converter, ConverterCode::getCoreCallback, nullptr);
        for (int call = 0; call < MAX_CALLS; call++) {
            if (call == header.seekCall) {
                if (header.modes & 0x40)
                    dispatchCall<int32_t>(callback, CoreCallbackCode::onCoreEvent, 0,
                                          int32_t{CoreEvent::midiReset}, int32_t{0}, int32_t{0});
                if (header.modes & 0x80)
                    remoteInfoRequest = true;
                dispatchCall<int32_t>(callback, CoreCallbackCode::onCoreEvent, 0, int32_t{CoreEvent::seek},
                                      header.seekMs, int32_t{0});
            }
            int32_t delivered = dispatchCall<int32_t>(
                &converter, ConverterCode::processData, 0, static_cast<Dispatchable *>(&trackInfo),
                static_cast<Dispatchable *>(&chunks), static_cast<int32_t *>(nullptr));
            dispatchCall<int32_t>(&converter, ConverterCode::getPositionMs, 0);
            for (int tick = 0; console != nullptr && tick < ticksPerCall; tick++)
                console->tick();
            if (delivered == 0)
                break;
        }
    }
    if (console != nullptr) {
        LedPanel panel;
        console->readPanel(panel);
        SuperscanConsole::instance.clearAndWait();
    }
    api = nullptr;
    return 0;
}
