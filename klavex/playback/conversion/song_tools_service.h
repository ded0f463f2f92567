// The song tools service: the host's convert and decode commands call the component's conversion
// and tape decoding through it (messages in runtime/song_tool_codes.h).
#pragma once

#include "runtime/dispatchable.h"
#include "runtime/song_tool_codes.h"

#include <string>

class ServiceFactory;

class SongToolsService final : public Dispatchable {
  public:
    int dispatch(int message, void *result, void **arguments, int argumentCount) override;
    virtual ~SongToolsService() = default;

    SongToolsResult convert(const char *input, const char *output, int32_t tempoPercent, int32_t transpose,
                            int32_t pianoChannels);
    SongToolsResult decode(const char *recording, const char *output, int32_t flags, Dispatchable *progress);
    const char *resultText() const { return text.c_str(); }

  private:
    std::string text;
};

// The factory the component registers; it lives as long as the library.
ServiceFactory &songToolsFactory();
