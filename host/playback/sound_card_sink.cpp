// The sound card through SDL2 audio (loaded when the sound card is first opened). Blocks are queued to the
// device and the writer waits while a quarter of a second is queued, so the device paces playback. A new
// format reopens the device. A pause holds the device and a discard empties its queue, so the device's pace
// starts again.
#include "host/playback/audio_sink.h"
#include "host/playback/sample_convert.h"
#include "host/playback/sdl_audio_library.h"

namespace host {

namespace {

// ALSA prints its own diagnostics to stderr while SDL looks for a device; on a machine without a
// sound card that is a screen of noise before our one clear message.
void quietAlsaErrors(const char *, int, const char *, int, const char *, ...) {}

// SDL's last error on this thread. SDL keeps it in thread storage that it frees only for its own
// threads; the playback thread is ours, so the storage is given back once the text is taken.
std::string takeSdlError(const SdlAudioLibrary &sdl) {
    std::string text = sdl.SDL_GetError();
    sdl.SDL_TLSCleanup();
    return text;
}

class SoundCardSink : public AudioSink {
  public:
    ~SoundCardSink() override { close(); }

    bool write(const AudioFormat &format, const void *data, size_t bytes) override {
        if (!format.valid()) {
            errorText = "unusable audio format " + describe(format);
            return false;
        }
        if (device == 0 || !(format == deviceFormat)) {
            drain();
            close();
            if (!open(format))
                return false;
        }
        size_t frames = bytes / static_cast<size_t>(format.frameBytes());
        const void *queued = data;
        size_t queuedBytes = frames * static_cast<size_t>(format.frameBytes());
        if (format.bitsPerSample == 24) {
            // SDL has no 24-bit samples; the device runs at 32 bits.
            toInt32(format, data, bytes, format.channels, widened);
            queued = widened.data();
            queuedBytes = widened.size() * sizeof(int32_t);
        }
        Uint32 limit = static_cast<Uint32>(format.sampleRate / 4) * static_cast<Uint32>(deviceFrameBytes);
        while (sdl->SDL_GetQueuedAudioSize(device) > limit)
            sdl->SDL_Delay(5);
        if (sdl->SDL_QueueAudio(device, queued, static_cast<Uint32>(queuedBytes)) != 0) {
            errorText = "the sound card does not take audio: " + takeSdlError(*sdl);
            return false;
        }
        return true;
    }

    // A pause holds the queued audio in the device, so the music stops at once and goes on from
    // there; a discard drops it, so a seek or a stop is heard at once.
    void pause(bool held) override {
        holding = held;
        if (device != 0)
            sdl->SDL_PauseAudioDevice(device, held ? 1 : 0);
    }

    void discard() override {
        if (device != 0)
            sdl->SDL_ClearQueuedAudio(device);
    }

    bool finish() override {
        drain();
        close();
        return true;
    }

  private:
    bool open(const AudioFormat &format) {
        if (!initialized) {
            if (sdl == nullptr)
                sdl = sdlAudioLibrary(errorText);
            if (sdl == nullptr) {
                errorText = "cannot use the sound card: " + errorText;
                return false;
            }
            if (sdl->snd_lib_error_set_handler != nullptr)
                sdl->snd_lib_error_set_handler(quietAlsaErrors);
            if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
                errorText = "cannot use the sound card: " + takeSdlError(*sdl);
                return false;
            }
            initialized = true;
        }
        SDL_AudioSpec wanted{};
        wanted.freq = format.sampleRate;
        wanted.channels = static_cast<Uint8>(format.channels);
        wanted.samples = 2048;
        wanted.format = format.bitsPerSample == 8    ? AUDIO_U8
                        : format.bitsPerSample == 16 ? AUDIO_S16LSB
                                                     : AUDIO_S32LSB;
        SDL_AudioSpec obtained{};
        device = sdl->SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (device == 0) {
            errorText = "cannot open the sound card for " + describe(format) + ": " + takeSdlError(*sdl) +
                        " (use -o FILE.wav to write the audio to a file instead)";
            return false;
        }
        deviceFormat = format;
        deviceFrameBytes = format.channels * (format.bitsPerSample == 8    ? 1
                                              : format.bitsPerSample == 16 ? 2
                                                                           : 4);
        sdl->SDL_PauseAudioDevice(device, holding ? 1 : 0);
        return true;
    }

    void drain() {
        if (device == 0)
            return;
        if (holding) {
            // A held device would never play its queue out.
            sdl->SDL_ClearQueuedAudio(device);
            return;
        }
        while (sdl->SDL_GetQueuedAudioSize(device) > 0)
            sdl->SDL_Delay(5);
        // The device's own buffer still holds up to one period.
        sdl->SDL_Delay(static_cast<Uint32>(2048 * 1000 / deviceFormat.sampleRate + 1));
    }

    void close() {
        if (device != 0) {
            sdl->SDL_CloseAudioDevice(device);
            device = 0;
        }
        if (initialized) {
            sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
            initialized = false;
        }
    }

    const SdlAudioLibrary *sdl = nullptr; // loaded at the first open
    bool initialized = false;
    bool holding = false;
    SDL_AudioDeviceID device = 0;
    AudioFormat deviceFormat;
    int deviceFrameBytes = 0;
    std::vector<int32_t> widened;
};

} // namespace

std::unique_ptr<AudioSink> makeSoundCardSink() {
    return std::make_unique<SoundCardSink>();
}

} // namespace host
