/*
 * Turns numbered host messages into song conversions and tape decodings, and hands back a result
 * code with a text beside it. dispatch unpacks the untyped arguments, calls convert or decode and
 * writes the code into result. Both leave their text in the one string the service holds, so
 * resultText has to be asked on the same object after the request and before the next one.
 */
#include "klavex/playback/conversion/song_tools_service.h"

#include "klavex/playback/conversion/song_conversion.h"
#include "klavex/playback/tapedecoder/recording_decode.h"
#include "runtime/dispatchcall.h"
#include "runtime/servicei.h"

int SongToolsService::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case SongToolsCode::convert:
        dispatchResult(
            result, static_cast<int32_t>(convert(dispatchArgument<const char *>(arguments, argumentCount, 0),
                                                 dispatchArgument<const char *>(arguments, argumentCount, 1),
                                                 dispatchArgument<int32_t>(arguments, argumentCount, 2),
                                                 dispatchArgument<int32_t>(arguments, argumentCount, 3),
                                                 dispatchArgument<int32_t>(arguments, argumentCount, 4))));
        return 1;
    case SongToolsCode::decode:
        dispatchResult(result, static_cast<int32_t>(
                                   decode(dispatchArgument<const char *>(arguments, argumentCount, 0),
                                          dispatchArgument<const char *>(arguments, argumentCount, 1),
                                          dispatchArgument<int32_t>(arguments, argumentCount, 2),
                                          dispatchArgument<Dispatchable *>(arguments, argumentCount, 3))));
        return 1;
    // The pointer is the buffer of text itself, not a copy: a later convert or decode may change
    // or move it, so a caller that wants to keep the words copies them first.
    case SongToolsCode::resultText:
        dispatchResult(result, resultText());
        return 1;
    default:
        return 0;
    }
}

SongToolsResult SongToolsService::convert(const char *input, const char *output, int32_t tempoPercent,
                                          int32_t transpose, int32_t pianoChannels) {
    // The null tests come first because the next ones read the first character, and because
    // building a std::string from a null pointer is undefined.
    if (input == nullptr || output == nullptr || *input == 0 || *output == 0) {
        text = "convert needs an input and an output file";
        return SongToolsResult::badRequest;
    }
    // The cast keeps the low 16 bits, one for each MIDI channel: 0x10001 arrives as 1, which is
    // channel 1 alone.
    return convertSong(input, output, tempoPercent, transpose, text, static_cast<uint16_t>(pianoChannels));
}

SongToolsResult SongToolsService::decode(const char *recording, const char *output, int32_t flags,
                                         Dispatchable *progress) {
    if (recording == nullptr || output == nullptr || *recording == 0 || *output == 0) {
        text = "decode needs a recording and an output file";
        return SongToolsResult::badRequest;
    }
    // The 1 is the reply taken when progress gives no answer, so report is then true; a reply of 0
    // makes it false.
    auto report = [progress](int percent) {
        return dispatchCall<int32_t>(progress, SongToolsProgressCode::percent, int32_t{1},
                                     static_cast<int32_t>(percent)) != 0;
    };
    return decodeRecording(recording, output, (flags & SongToolsDecodeFlag::halfSpeed) != 0, report, text);
}

ServiceFactory &songToolsFactory() {
    // Built at the first call and the same object ever after, so the returned reference stays
    // good.
    static SingleServiceFactory<SongToolsService> factory(SONG_TOOLS_SERVICE_TYPE, "Song tools");
    return factory;
}
