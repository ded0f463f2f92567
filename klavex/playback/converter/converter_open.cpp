// Opening a song: the per-song preferences, the song file, MIDI, the display composer, the rates and
// delays, X-10 power and the output (the interface device, or the host's audio prepared for the
// tape signal).
#include "klavex/playback/converter/display_links.h"
#include "klavex/playback/converter/pianocorder_converter.h"
#include "klavex/playback/converter/song_preferences.h"

#include "klavex/accessories/x10/x10_power.h"
#include "klavex/accessories/x10/x10_settings.h"
#include "klavex/display/console/superscan_console.h"
#include "klavex/playback/convertermidi/piano_part.h"
#include "klavex/playback/readers/reader_factory.h"
#include "klavex/playback/songinfo/song_info.h"
#include "klavex/settings/settings.h"
#include "klavex/settings/software_synth.h"
#include "platform/messagebox/message_box.h"
#include "platform/timer/clock.h"
#include "runtime/corehandle.h"
#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <strings.h>

namespace {
constexpr int MIN_TRANSPOSE = -12;
constexpr int MAX_TRANSPOSE = 12;
constexpr int KEYBOARD_DISPLAY_MODE = 2;
// Roll types whose extra instruments play ahead of the piano: their MIDI delay is shorter.
constexpr int ROLL_TYPE_7_MIDI_ADVANCE_MS = 200;
constexpr int ROLL_TYPE_8_MIDI_ADVANCE_MS = 295;
// Host items whose settings the tape signal needs: no fades and no crossfading.
constexpr const char *FADE_SETTINGS[] = {"Use fades",
                                         "Fade on start enabled",
                                         "Fade on end of track enabled",
                                         "Fade on first start enabled",
                                         "Fade on stop/pause enabled",
                                         "Fade on seek enabled"};

const char *textOrEmpty(const char *text) {
    return text != nullptr ? text : "";
}

bool endsWithPcExtension(const std::string &name) {
    return name.size() >= 3 && strcasecmp(name.c_str() + name.size() - 3, ".pc") == 0;
}

void setHostItemValue(const GUID &item, const char *name, const char *value) {
    Dispatchable *hostItem = api->getCfgItemByGuid(item);
    if (hostItem != nullptr)
        dispatchCall<int32_t>(hostItem, CfgItemCode::setData, 0, name, value);
}

} // namespace

// The song's preferences are read before the open: the key is the host's current playstring, with
// only the file name kept for Pianocorder files so that copies in other folders share them.
void PianocorderConverter::takeSongPreferences() {
    CoreHandle core;
    song.songName = textOrEmpty(core.getCurrentPlaystring());
    if (endsWithPcExtension(song.songName)) {
        size_t cut = song.songName.find_last_of("/\\");
        if (cut != std::string::npos)
            song.songName.erase(0, cut + 1);
    }
    song.rememberPrefs = RememberSongPrefs.getValueAsBool();
    if (!song.rememberPrefs || api == nullptr)
        return;
    int32_t tempo = 0;
    bool tempoFound = readSongPreference(song.songName, TEMPO_PREFERENCE_FIELD, tempo);
    liveTempoPercent = tempoFound && tempo >= MIN_TEMPO && tempo <= MAX_TEMPO ? tempo : 100;
    int32_t transpose = 0;
    bool transposeFound = readSongPreference(song.songName, TRANSPOSE_PREFERENCE_FIELD, transpose);
    liveTransposeOffset =
        transposeFound && transpose >= MIN_TRANSPOSE && transpose <= MAX_TRANSPOSE ? transpose : 0;
}

bool PianocorderConverter::open(Dispatchable *trackInfo) {
    const std::time_t startTime = clock.wallSeconds();

    std::string fileName = textOrEmpty(
        dispatchCall<const char *>(trackInfo, TrackInfoCode::getPlaystring, static_cast<const char *>("")));
    song.pcFile.reset(loadPianocorderFile(fileName.c_str()));
    if (song.pcFile != nullptr) {
        songKind = SongKind::frameSong;
    } else {
        song.songReader = openSongReader(fileName.c_str());
        if (song.songReader == nullptr)
            return false;
        songKind = SongKind::eventSong;
    }

    if (audioBlock == nullptr) {
        audioBlock.reset(new (std::nothrow)
                             int16_t[AUDIO_BLOCK_SAMPLE_FRAMES * MOST_SAMPLE_RATE / SAMPLE_RATE * 2]);
        if (audioBlock == nullptr)
            return false;
    }

    // Every value of the last song goes back to its start.
    timing = {};
    rates = {};
    sync = {};
    pianoOutput = {};
    displays = {};
    midiOptions = {};
    live = {};
    rings.reset();
    frameMessages.clear();
    pendingSeekMs = -1;

    const bool swapChannels = SwapChannels.getValueAsBool();
    sharedSwapChannels = swapChannels;
    sharedForceSoftPedal = ForceSoftPedal.getValueAsBool();

    midiOptions.pcMidiOut = PCMIDIOut.getValueAsBool();
    const bool halfSpeed = HalfSpeed.getValueAsBool();
    pianoOutput.hardwareOutput = UseHW.getValueAsBool();
    pianoOutput.speedDivisor = halfSpeed ? 2.0 : 1.0;
    // The host may ask for the tape signal at another sample rate ("OutputSampleRate").
    if (api != nullptr) {
        char rateText[16] = "";
        api->readSettingText("OutputSampleRate", rateText, sizeof rateText, "");
        for (int rate : OTHER_SAMPLE_RATES)
            if (std::atoi(rateText) == rate)
                pianoOutput.sampleRate = rate;
    }
    pianoOutput.blockSampleFrames = static_cast<int>(static_cast<int64_t>(AUDIO_BLOCK_SAMPLE_FRAMES) *
                                                     pianoOutput.sampleRate / SAMPLE_RATE);
    // A software synthesizer shares the sound card with the tape signal: its sound goes to the
    // channel that does not carry the signal.
    if (midiOptions.pcMidiOut || std::strstr(MIDIOutDevName.getValue(), SOFTWARE_SYNTH_NAME) == nullptr)
        midi.midiPan = ConverterMidi::CENTRE_PAN;
    else
        midi.midiPan = swapChannels ? 127 : 0;
    midi.midiDevices.setSynthOptions(SynthSoundFont.getValue(), pianoOutput.sampleRate,
                                     SynthGain.getValueAsInt());

    if (!halfSpeed)
        midiOptions.liveInputEnabled = midi.openMidi();
    midi.midiTranspose = liveTransposeOffset;

    const char *userText = SuperscanUserMsg.getValue();
    ledComposer.setUserText(userText);
    SuperscanConsole::instance.with([&](SuperscanConsole &console) { console.setCustomMessage(userText); });
    ledComposer.setKeyboardMode(SuperscanMode.getValueAsInt() == KEYBOARD_DISPLAY_MODE);

    if (songKind == SongKind::frameSong)
        openFrameSong(trackInfo);
    else
        openEventSong(trackInfo, fileName.c_str());

    int32_t midiMinimum = MIDImin.getValueAsInt();
    int32_t midiMaximum = MIDImax.getValueAsInt();
    auto velocity = [](int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 127)); };
    songEncoder.reset();
    songEncoder.setRange(velocity(midiMinimum), velocity(midiMaximum));
    openPreview(midiMinimum, midiMaximum);
    liveEncoder.reset();
    liveEncoder.setRange(velocity(midiMinimum), velocity(midiMaximum));
    midi.setVelocityRange(midiMinimum, midiMaximum);
    midi.song.songReader = song.songReader.get();
    midi.song.songEncoder = &songEncoder;
    midi.song.liveEncoder = &liveEncoder;
    midi.song.baseRate = rates.baseRate;
    midi.song.pcMidiOut = midiOptions.pcMidiOut;
    midi.song.bassVolumeOffset = song.pcFile != nullptr ? song.pcFile->bassVolumeOffset : 0;
    midi.song.trebleVolumeOffset = song.pcFile != nullptr ? song.pcFile->trebleVolumeOffset : 0;
    midi.midiReset();
    midi.buildVelocityRemap(liveVolumeOffset);

    prepareTiming();

    powerOnForSong(currentX10Settings(), displays.ownDisplayData || displays.displayFeedEnabled);

    if (!openOutput())
        return false;

    noteSongStart(startTime);
    ledComposer.setDataRate(rates.currentRate);
    song.songOpen = true;
    return true;
}

// The display composer announces the song with the texts the host knows about it.
void PianocorderConverter::startComposerSong(Dispatchable *trackInfo, bool withLyrics) {
    auto field = [trackInfo](const char *name) {
        return std::string(textOrEmpty(dispatchCall<const char *>(trackInfo, TrackInfoCode::getTextField,
                                                                  static_cast<const char *>(""), name)));
    };
    std::string title = textOrEmpty(
        dispatchCall<const char *>(trackInfo, TrackInfoCode::getTitle, static_cast<const char *>("")));
    ledComposer.startSong(title, field("composer"), field("pianist"), field("source roll"), withLyrics);
}

void PianocorderConverter::openFrameSong(Dispatchable *trackInfo) {
    // A header rate of 0 cannot be played (the tempo would repeat one frame for ever): such a file
    // is sent at the standard rate.
    rates.baseRate = song.pcFile->dataRate != 0 ? song.pcFile->dataRate : OPEN_RATE;
    if (SuperscanConsole::instance.isSet()) {
        for (uint32_t i = 0; i < song.pcFile->framesLoaded; i++)
            if (song.pcFile->frames[static_cast<uint64_t>(i) * PianocorderFrame::SIZE +
                                    PianocorderFrame::DISPLAY_BYTE] != 0) {
                displays.ownDisplayData = true;
                break;
            }
        // The song's own display bytes must reach the display at the rate it was made for.
        if (displays.ownDisplayData) {
            rates.baseRate = std::clamp(rates.baseRate, FRAME_SONG_MIN_RATE, FRAME_SONG_MAX_RATE);
            live.tempoMin = 437500 / rates.baseRate;
            live.tempoMax = 500000 / rates.baseRate;
        }
    }
    rates.targetRate = rates.baseRate;
    startComposerSong(trackInfo, false);
}

void PianocorderConverter::openEventSong(Dispatchable *trackInfo, const char *fileName) {
    displays.hasLyrics = song.songReader->hasLyrics();
    if (displays.hasLyrics) {
        song.displayReader = openSongReader(fileName);
        displays.hasLyrics = song.displayReader != nullptr;
    }
    startComposerSong(trackInfo, displays.hasLyrics);
    if (displays.hasLyrics) {
        defineLyricAccents();
        lyrics.start(*song.displayReader);
    }
    rates.baseRate = rates.targetRate = eventSongRate(Datarate.getValueAsInt());
    midi.clock.ticksPerBit = song.songReader->ticksPerSecond() / rates.currentRate;
    midi.forcedPianoChannels = runPianoChannels();
    midi.resetPianoChannels();
    midi.clock.clear();
}

// Every lyric text, and every text from the first lyric or '@' header on, gets its accented
// letters defined before the song starts.
void PianocorderConverter::defineLyricAccents() {
    song.displayReader->rewind();
    bool lyricsBegun = false;
    SongEvent event{};
    while (song.displayReader->nextEvent(event) == READER_OK) {
        if (event.kind != SONG_EVENT_META || event.data == nullptr || event.length == 0)
            continue;
        std::string_view text(reinterpret_cast<const char *>(event.data), event.length);
        if (event.status == META_LYRIC) {
            lyricsBegun = true;
        } else if (event.status == META_TEXT) {
            if (text[0] == '@')
                lyricsBegun = true;
            if (!lyricsBegun)
                continue;
        } else {
            continue;
        }
        ledComposer.defineAccents(text);
    }
    song.displayReader->rewind();
}

// An event song is sent at the setting Datarate. The tape signal of one frame must fit the audio
// block, and the rate must be positive: a setting outside that is clamped, and the user is told.
int32_t PianocorderConverter::eventSongRate(int32_t setting) {
    int32_t lowest = 1;
    int32_t highest = setting;
    if (!pianoOutput.hardwareOutput) {
        // Below this the frame's samples would not fit the block; above it bits get no sample.
        lowest = static_cast<int32_t>(pianoOutput.sampleRate * 128.0 * pianoOutput.speedDivisor /
                                      pianoOutput.blockSampleFrames) +
                 1;
        highest = static_cast<int32_t>(pianoOutput.sampleRate * pianoOutput.speedDivisor);
    }
    int32_t rate = std::clamp(setting, lowest, std::max(lowest, highest));
    if (rate != setting) {
        char text[300];
        std::snprintf(text, sizeof text,
                      "The data rate setting of %d bit/s cannot be played; this song is sent at %d bit/s.\r\n"
                      "Please set a data rate from %d to %d bit/s.",
                      setting, rate, lowest, std::max(lowest, highest));
        platform::showMessageBox(text, "Error", platform::MESSAGEBOX_ICONWARNING);
    }
    return rate;
}

// Open steps 11 to 19: delays, end counters, the tempo range and the frame timing.
void PianocorderConverter::prepareTiming() {
    sync.midiSyncMs = MIDISyncOffset.getValueAsInt();
    if (songKind == SongKind::frameSong) {
        int reduction = song.pcFile->rollType == ROLL_AMI_NICKELODEON ? ROLL_TYPE_7_MIDI_ADVANCE_MS
                        : song.pcFile->rollType == ROLL_JAPANESE      ? ROLL_TYPE_8_MIDI_ADVANCE_MS
                                                                      : 0;
        sync.midiSyncMs = sync.midiSyncMs < reduction ? 0 : sync.midiSyncMs - reduction;
    }
    sync.displaySyncMs = DisplaySyncOffset.getValueAsInt() - (rates.targetRate - 4500) * 2.0 / 9.0;
    // In 64 bits and clamped: a negative delay sends no blank frames (the rings still drain), a
    // huge one stays a count of frames.
    const int64_t endDelay =
        (static_cast<int64_t>(settingTextAsInt(SongDelaySeconds)) + 2) * (rates.targetRate / 128);
    timing.endDelayFrames = static_cast<int32_t>(std::clamp<int64_t>(endDelay, 0, INT32_MAX));
    if (songKind == SongKind::eventSong)
        timing.tailFrames = static_cast<int32_t>(std::clamp(
            sync.midiSyncMs / (1000.0 / (4500.0 / 128.0)) + timing.endDelayFrames, 0.0, double(INT32_MAX)));
    else
        timing.tailFrames = 0;

    liveTempoPercent = std::clamp(liveTempoPercent.load(), live.tempoMin, live.tempoMax);
    displays.displayFeedEnabled =
        !displays.ownDisplayData && (displays.hasLyrics || SuperscanMode.getValueAsInt() != 0);
    currentTempoRange = (live.tempoMin << 16) | live.tempoMax;
    currentControlWindow.with([&](ControlWindowLink &window) {
        window.postMessage(CONTROL_WINDOW_TEMPO_RANGE_MESSAGE,
                           (static_cast<intptr_t>(live.tempoMin) << 16) | live.tempoMax, 0);
    });

    timing.msPerFrame = 1000.0 / (rates.currentRate / 128.0);
    recomputeSamplesPerFrame();
}

bool PianocorderConverter::openOutput() {
    if (pianoOutput.hardwareOutput) {
        const char *message = pianocorderInterface.openInterface();
        if (message != nullptr) {
            CoreHandle core;
            core.userButton(CoreButton::pause);
            core.seek(0);
            platform::showMessageBox(message, "Pianocorder interface error",
                                     platform::MESSAGEBOX_ICONWARNING);
            return false;
        }
        rates.currentRate = rates.targetRate;
        pianocorderInterface.setDataRate(rates.targetRate);
        return true;
    }
    CoreHandle core;
    savedHostVolume = core.getVolume();
    core.setVolume(Volume.getValueAsInt());
    changeHostSettingsForTapeSignal();
    return true;
}

// The tape signal must reach the piano unchanged: no fades, no crossfading.
void PianocorderConverter::changeHostSettingsForTapeSignal() {
    if (api == nullptr)
        return;
    for (const char *name : FADE_SETTINGS)
        setHostItemValue(HOST_FADING_CFGITEM_GUID, name, "0");
    setHostItemValue(HOST_CROSSFADE_CFGITEM_GUID, "Enable crossfading", "0");
    setHostItemValue(HOST_CROSSFADE_TIMING_CFGITEM_GUID, "Crossfade on next", "27");
}
