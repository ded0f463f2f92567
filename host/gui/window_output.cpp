#include "host/gui/window_output.h"

#include "host/playback/batch_render.h"

namespace host {

std::string outputDescription(const std::string &output) {
    if (output.empty() || output == "audio" || output == "DirectSound")
        return "sound card";
    if (output == "null")
        return "none";
    return output;
}

WindowOutput::WindowOutput(long startMs, long endMs, std::function<void()> reachedEnd)
    : startMs(startMs), endMs(endMs), reachedEnd(std::move(reachedEnd)) {}

WindowOutput::~WindowOutput() {
    std::string ignored;
    close(ignored);
}

bool WindowOutput::use(const std::string &output, std::string &error) {
    std::unique_ptr<AudioSink> sink = makeAudioSink(output, true, error);
    if (sink == nullptr)
        return false;
    std::string closing;
    close(closing);
    // Songs play at the pace they are heard whatever the output, so the windows' controls act on
    // the music as it goes, and a sound file keeps the performance as it was played.
    soundFile = nullptr;
    if (sink->showsProgress()) {
        auto runLong = std::make_unique<RunLongSink>(std::move(sink));
        soundFile = runLong.get();
        sink = makePacedSink(std::move(runLong));
    }
    if (startMs >= 0 || endMs >= 0)
        sink = makeTrimSink(std::move(sink), startMs, endMs, reachedEnd);
    current = std::move(sink);
    named = output;
    error = closing;
    return true;
}

bool WindowOutput::close(std::string &error) {
    if (soundFile == nullptr)
        return true;
    bool written = soundFile->close();
    if (!written)
        error = soundFile->error();
    soundFile = nullptr;
    return written;
}

} // namespace host
