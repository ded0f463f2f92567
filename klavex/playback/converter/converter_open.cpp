// Opening a song: the per-song preferences, the song file, MIDI, the display composer, the rates and
// delays, X-10 power and the output (the interface device, or the host's audio prepared for the
// tape signal).
#include "klavex/playback/converter/display_links.h"
#include "klavex/playback/converter/pianocorder_converter.h"

#include "klavex/accessories/x10/x10_power.h"
#include "klavex/accessories/x10/x10_settings.h"
#include "klavex/display/console/superscan_console.h"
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
constexpr const char *TEMPO_FIELD = "TempoPercent";
constexpr const char *TRANSPOSE_FIELD = "TransposeOffset";
constexpr int32_t METADATA_INTEGER_TYPE = 2;
constexpr int MIN_TEMPO = 10;
constexpr int MAX_TEMPO = 200;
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
    songName = textOrEmpty(core.getCurrentPlaystring());
    if (endsWithPcExtension(songName)) {
        size_t cut = songName.find_last_of("/\\");
        if (cut != std::string::npos)
            songName.erase(0, cut + 1);
    }
    rememberPrefs = RememberSongPrefs.getValueAsBool();
    if (!rememberPrefs || api == nullptr)
        return;
    int32_t tempo = 0;
    bool tempoFound = api->getMetaData(songName.c_str(), TEMPO_FIELD, &tempo, 4, METADATA_INTEGER_TYPE) == 1;
    liveTempoPercent = tempoFound && tempo >= MIN_TEMPO && tempo <= MAX_TEMPO ? tempo : 100;
    int32_t transpose = 0;
    bool transposeFound =
        api->getMetaData(songName.c_str(), TRANSPOSE_FIELD, &transpose, 4, METADATA_INTEGER_TYPE) == 1;
    liveTransposeOffset =
        transposeFound && transpose >= MIN_TRANSPOSE && transpose <= MAX_TRANSPOSE ? transpose : 0;
}

bool PianocorderConverter::open(Dispatchable *trackInfo) {
    const std::time_t startTime = clock.wallSeconds();

    std::string fileName = textOrEmpty(
        dispatchCall<const char *>(trackInfo, TrackInfoCode::getPlaystring, static_cast<const char *>("")));
    pcFile = loadPianocorderFile(fileName.c_str());
    if (pcFile != nullptr) {
        songKind = FRAME_SONG;
    } else {
        songReader.reset(openSongReader(fileName.c_str()));
        if (songReader == nullptr)
            return false;
        songKind = EVENT_SONG;
    }

    if (audioBlock == nullptr) {
        audioBlock.reset(new (std::nothrow)
                             int16_t[AUDIO_BLOCK_SAMPLE_FRAMES * MOST_SAMPLE_RATE / SAMPLE_RATE * 2]);
        if (audioBlock == nullptr)
            return false;
    }

    const bool swapChannels = SwapChannels.getValueAsBool();
    sharedSwapChannels = swapChannels;
    sharedForceSoftPedal = ForceSoftPedal.getValueAsBool();

    pcMidiOut = PCMIDIOut.getValueAsBool();
    const bool halfSpeed = HalfSpeed.getValueAsBool();
    // A software synthesizer shares the sound card with the tape signal: its sound goes to the
    // channel that does not carry the signal.
    if (pcMidiOut || std::strstr(MIDIOutDevName.getValue(), SOFTWARE_SYNTH_NAME) == nullptr)
        midi.midiPan = ConverterMidi::CENTRE_PAN;
    else
        midi.midiPan = swapChannels ? 127 : 0;

    liveInputEnabled = false;
    if (!halfSpeed)
        liveInputEnabled = midi.openMidi();
    midi.midiTranspose = liveTransposeOffset;

    pianoStarted = midiStarted = endOfEvents = seekHappened = false;
    elapsedMs = 0;
    rings.reset();
    frameMessages.clear();
    pendingSeekMs = -1;
    pcFrameIndex = 0;
    hardwareOutput = UseHW.getValueAsBool();
    speedDivisor = halfSpeed ? 2.0 : 1.0;
    sampleRate = SAMPLE_RATE;
    if (api != nullptr) {
        char rateText[16] = "";
        api->readSettingText("OutputSampleRate", rateText, sizeof rateText, "");
        for (int rate : OTHER_SAMPLE_RATES)
            if (std::atoi(rateText) == rate)
                sampleRate = rate;
    }
    blockSampleFrames =
        static_cast<int>(static_cast<int64_t>(AUDIO_BLOCK_SAMPLE_FRAMES) * sampleRate / SAMPLE_RATE);
    leadInFrames = LEAD_IN_FRAMES;
    skipCarry = skipPeriod = 0;
    currentRate = OPEN_RATE;
    ownDisplayData = hasLyrics = false;
    tempoMin = MIN_TEMPO;
    tempoMax = MAX_TEMPO;
    const char *userText = SuperscanUserMsg.getValue();
    ledComposer.setUserText(userText);
    if (SuperscanConsole *console = SuperscanConsole::instance.load())
        console->setCustomMessage(userText);
    ledComposer.setKeyboardMode(SuperscanMode.getValueAsInt() == KEYBOARD_DISPLAY_MODE);

    if (songKind == FRAME_SONG)
        openFrameSong(trackInfo);
    else
        openEventSong(trackInfo, fileName.c_str());

    int32_t midiMinimum = MIDImin.getValueAsInt();
    int32_t midiMaximum = MIDImax.getValueAsInt();
    auto velocity = [](int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 127)); };
    songEncoder.reset();
    songEncoder.setRange(velocity(midiMinimum), velocity(midiMaximum));
    liveEncoder.reset();
    liveEncoder.setRange(velocity(midiMinimum), velocity(midiMaximum));
    midi.setVelocityRange(midiMinimum, midiMaximum);
    midi.song.songReader = songReader.get();
    midi.song.songEncoder = &songEncoder;
    midi.song.liveEncoder = &liveEncoder;
    midi.song.baseRate = baseRate;
    midi.song.pcMidiOut = pcMidiOut;
    midi.song.bassVolumeOffset = pcFile != nullptr ? pcFile->bassVolumeOffset : 0;
    midi.song.trebleVolumeOffset = pcFile != nullptr ? pcFile->trebleVolumeOffset : 0;
    midi.midiReset();
    midi.buildVelocityRemap(liveVolumeOffset);

    prepareTiming();

    powerOnForSong(currentX10Settings(), ownDisplayData || displayFeedEnabled);

    if (!openOutput())
        return false;

    noteSongStart(startTime);
    ledComposer.setDataRate(currentRate);
    songOpen = true;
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
    baseRate = pcFile->dataRate != 0 ? pcFile->dataRate : OPEN_RATE;
    if (SuperscanConsole::instance.load() != nullptr) {
        for (uint32_t i = 0; i < pcFile->framesLoaded; i++)
            if (pcFile->frames[static_cast<uint64_t>(i) * PianocorderFrame::SIZE +
                               PianocorderFrame::DISPLAY_BYTE] != 0) {
                ownDisplayData = true;
                break;
            }
        // The song's own display bytes must reach the display at the rate it was made for.
        if (ownDisplayData) {
            baseRate = std::clamp(baseRate, FRAME_SONG_MIN_RATE, FRAME_SONG_MAX_RATE);
            tempoMin = 437500 / baseRate;
            tempoMax = 500000 / baseRate;
        }
    }
    targetRate = baseRate;
    startComposerSong(trackInfo, false);
}

void PianocorderConverter::openEventSong(Dispatchable *trackInfo, const char *fileName) {
    hasLyrics = songReader->hasLyrics();
    if (hasLyrics) {
        displayReader.reset(openSongReader(fileName));
        hasLyrics = displayReader != nullptr;
    }
    startComposerSong(trackInfo, hasLyrics);
    if (hasLyrics) {
        defineLyricAccents();
        lyrics.start(*displayReader);
    }
    baseRate = targetRate = eventSongRate(Datarate.getValueAsInt());
    midi.clock.ticksPerBit = songReader->ticksPerSecond() / currentRate;
    midi.resetPianoChannels();
    midi.clock.clear();
}

// Every lyric text, and every text from the first lyric or '@' header on, gets its accented
// letters defined before the song starts.
void PianocorderConverter::defineLyricAccents() {
    displayReader->rewind();
    bool lyricsBegun = false;
    SongEvent event{};
    while (displayReader->nextEvent(event) == READER_OK) {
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
    displayReader->rewind();
}

// An event song is sent at the setting Datarate. The tape signal of one frame must fit the audio
// block, and the rate must be positive: a setting outside that is clamped, and the user is told.
int32_t PianocorderConverter::eventSongRate(int32_t setting) {
    int32_t lowest = 1;
    int32_t highest = setting;
    if (!hardwareOutput) {
        // Below this the frame's samples would not fit the block; above it bits get no sample.
        lowest = static_cast<int32_t>(sampleRate * 128.0 * speedDivisor / blockSampleFrames) + 1;
        highest = static_cast<int32_t>(sampleRate * speedDivisor);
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
    midiSyncMs = MIDISyncOffset.getValueAsInt();
    if (songKind == FRAME_SONG) {
        int reduction = pcFile->rollType == ROLL_AMI_NICKELODEON ? ROLL_TYPE_7_MIDI_ADVANCE_MS
                        : pcFile->rollType == ROLL_JAPANESE      ? ROLL_TYPE_8_MIDI_ADVANCE_MS
                                                                 : 0;
        midiSyncMs = midiSyncMs < reduction ? 0 : midiSyncMs - reduction;
    }
    displaySyncMs = DisplaySyncOffset.getValueAsInt() - (targetRate - 4500) * 2.0 / 9.0;
    endDelayFrames = (settingTextAsInt(SongDelaySeconds) + 2) * (targetRate / 128);
    if (songKind == EVENT_SONG)
        tailFrames = static_cast<int32_t>(midiSyncMs / (1000.0 / (4500.0 / 128.0)) + endDelayFrames);
    else
        tailFrames = 0;

    liveTempoPercent = std::clamp(liveTempoPercent.load(), tempoMin, tempoMax);
    appliedTempo = 0;
    appliedTranspose = -99;
    appliedVolumeOffset = -100;
    displayFeedEnabled = !ownDisplayData && (hasLyrics || SuperscanMode.getValueAsInt() != 0);
    if (ControlWindowLink *window = currentControlWindow.load())
        window->postMessage(CONTROL_WINDOW_TEMPO_RANGE_MESSAGE,
                            (static_cast<intptr_t>(tempoMin) << 16) | tempoMax, 0);

    songPositionMs = 0;
    msPerFrame = 1000.0 / (currentRate / 128.0);
    recomputeSamplesPerFrame();
}

bool PianocorderConverter::openOutput() {
    if (hardwareOutput) {
        const char *message = pianocorderInterface.openInterface();
        if (message != nullptr) {
            CoreHandle core;
            core.userButton(CoreButton::pause);
            core.seek(0);
            platform::showMessageBox(message, "Pianocorder interface error",
                                     platform::MESSAGEBOX_ICONWARNING);
            return false;
        }
        currentRate = targetRate;
        pianocorderInterface.setDataRate(targetRate);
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
