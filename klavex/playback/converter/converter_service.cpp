// The converter service: its messages, the per-call block production and the position.
#include "klavex/playback/converter/block_info.h"
#include "klavex/playback/converter/pianocorder_converter.h"

#include "klavex/playback/readers/reader_factory.h"
#include "klavex/playback/songinfo/song_info.h"
#include "klavex/playback/songinfo/song_summary.h"
#include "klavex/settings/settings.h"
#include "platform/timer/clock.h"
#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"

#include <cstring>

namespace {
constexpr const char *AUDIO_CHUNK_TYPE = "PCM";
constexpr const char *HOST_OUTPUT_NAME = "Output";
constexpr const char *WANTED_OUTPUT = "DirectSound";
constexpr int OUTPUT_READ_SIZE = 50;
// Two channels of 16-bit samples, as BlockInfo::forConverterAudio tells the host.
constexpr int BYTES_PER_SAMPLE_FRAME = 4;
} // namespace

PianocorderConverter::PianocorderConverter() : PianocorderConverter(platform::systemClock()) {}

// The clock is kept by reference and shared with ledComposer, so it must outlive the converter.
PianocorderConverter::PianocorderConverter(platform::Clock &clock)
    : clock(clock), ledComposer(clock, LedSharedState::process()) {}

PianocorderConverter::~PianocorderConverter() {
    // A converter destroyed in the middle of a song still releases its devices and logs changed
    // preferences.
    close();
}

int PianocorderConverter::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    // The file name is the second argument, index 1.
    case ConverterCode::canConvertFrom:
        dispatchResult<int32_t>(
            result, canConvertFrom(dispatchArgument<const char *>(arguments, argumentCount, 1)) ? 1 : 0);
        return 1;
    case ConverterCode::getConverterTo:
        dispatchResult<const char *>(result, getConverterTo());
        return 1;
    case ConverterCode::getInfos:
        dispatchResult<int32_t>(result,
                                getInfos(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0)));
        return 1;
    case ConverterCode::processData:
        dispatchResult<int32_t>(result,
                                processData(dispatchArgument<Dispatchable *>(arguments, argumentCount, 0),
                                            dispatchArgument<Dispatchable *>(arguments, argumentCount, 1))
                                    ? 1
                                    : 0);
        return 1;
    case ConverterCode::getPositionMs:
        dispatchResult<int32_t>(result, getPositionMs());
        return 1;
    // These four count as handled with the answer 0, unlike an unknown message, which returns 0
    // from dispatch and leaves result alone.
    case ConverterCode::getLatency:
    case ConverterCode::oneArgumentQuery:
    case ConverterCode::otherOneArgumentQuery:
    case ConverterCode::noArgumentQuery:
        dispatchResult<int32_t>(result, 0);
        return 1;
    case ConverterCode::getCoreCallback:
        dispatchResult<Dispatchable *>(result, getCoreCallback());
        return 1;
    case ConverterCode::getPlacement:
        dispatchResult<int32_t>(result, -1);
        return 1;
    case ConverterCode::setCoreToken:
        setCoreToken(dispatchArgument<int32_t>(arguments, argumentCount, 0));
        return 1;
    default:
        return 0;
    }
}

bool PianocorderConverter::canConvertFrom(const char *fileName) {
    // The song's reading is kept for the getInfos that usually follows.
    return acceptSong(fileName);
}

// More than a query: it also switches the host's output to DirectSound when another one is set,
// before the chunk type is returned.
const char *PianocorderConverter::getConverterTo() {
    Dispatchable *outputItem = api != nullptr ? api->getCfgItemByGuid(HOST_OUTPUT_CFGITEM_GUID) : nullptr;
    if (outputItem != nullptr) {
        char value[OUTPUT_READ_SIZE] = {};
        // The 0 is the length taken when the item does not answer, so the setting is then left as
        // it is.
        int32_t length =
            dispatchCall<int32_t>(outputItem, CfgItemCode::getData, 0, HOST_OUTPUT_NAME,
                                  static_cast<char *>(value), static_cast<int32_t>(sizeof value));
        // Ends the text whatever the item wrote, so that strcmp cannot run past the buffer.
        value[sizeof value - 1] = 0;
        // Only a value that was read back is replaced; an item without one is left alone.
        if (length > 0 && value[0] != 0 && std::strcmp(value, WANTED_OUTPUT) != 0)
            dispatchCall<int32_t>(outputItem, CfgItemCode::setData, 0, HOST_OUTPUT_NAME, WANTED_OUTPUT);
    }
    return AUDIO_CHUNK_TYPE;
}

// One call makes one block. The first call for a song opens it, later ones go straight to the
// engine, and false tells that there is no block, because the open failed or the song ended.
bool PianocorderConverter::processData(Dispatchable *trackInfo, Dispatchable *chunkList) {
    if (songKind == SongKind::noSong) {
        // Must come before open, which clamps the tempo read here to the song's range and hands
        // the transposition to MIDI.
        takeSongPreferences();
        if (!open(trackInfo)) {
            // open sets songKind early and can still fail afterwards; close brings it back to
            // noSong, so that the next call does not run the engine on a half-opened song.
            close();
            return false;
        }
        // Noted after open, which clears live and may clamp the tempo: taken earlier, the values
        // would be lost, and a clamp would pass for a change by the user in close.
        live.tempoAtStart = liveTempoPercent;
        live.volumeOffsetAtStart = liveVolumeOffset;
    }
    // -1 means no seek is waiting. Seeking here, between two blocks, keeps the position from
    // changing while the engine makes a frame; performSeek sets the -1 again.
    if (pendingSeekMs != -1)
        performSeek();
    // A host that offers it lets the converter scale its samples by the host's volume: the tape
    // signal's tables then carry it, so no sample is touched twice. Without an answer the host
    // scales.
    blockVolume = chunkList != nullptr ? dispatchCall<int32_t>(chunkList, ChunkListCode::takeVolume,
                                                               int32_t{TapeSignal::FULL_VOLUME})
                                       : TapeSignal::FULL_VOLUME;
    int sampleFrames = runFrameEngine();
    if (sampleFrames <= 0) {
        songEnded();
        return false;
    }
    // Each block moves the position on by one frame of 128 bits: at 4500 bit/s that is 1000 /
    // (4500 / 128), about 28.44 ms. The fraction is kept here and cut off only where whole seconds
    // or milliseconds are handed out.
    timing.songPositionMs += timing.msPerFrame;
    ledComposer.setElapsedSeconds(static_cast<unsigned>(timing.songPositionMs / 1000));
    deliverBlock(chunkList, sampleFrames);
    return true;
}

// The member lastBlockInfo owns the list, so it stays alive after this method returns, until the
// next block replaces it.
void PianocorderConverter::deliverBlock(Dispatchable *chunkList, int sampleFrames) {
    // The host reads the BlockInfo while the chunk is added; the previous one is no longer used.
    lastBlockInfo = BlockInfo::forConverterAudio(pianoOutput.sampleRate);
    // The chunk's size goes out in bytes, not sample frames: 1000 sample frames are sent as 4000.
    dispatchSend(chunkList, ChunkListCode::addChunk, AUDIO_CHUNK_TYPE,
                 static_cast<const void *>(audioBlock.get()),
                 static_cast<int32_t>(sampleFrames * BYTES_PER_SAMPLE_FRAME),
                 static_cast<Dispatchable *>(lastBlockInfo.get()));
}

int32_t PianocorderConverter::getPositionMs() const {
    // A position is given only when the interface device plays; with the tape signal the answer is
    // -1.
    if (!pianoOutput.hardwareOutput)
        return -1;
    return static_cast<int32_t>(timing.songPositionMs);
}
