// The playback core runs a song on its own thread while the calling thread stays free: a stand-in
// for a window loop keeps answering posted work, and pauses, seeks, changes the volume and stops
// the song from there.
#include "host/api/file_types.h"
#include "host/api/service_registry.h"
#include "host/api/text_pool.h"
#include "host/cli/console.h"
#include "host/cli/progress_bar.h"
#include "host/playback/audio_sink.h"
#include "host/playback/playback_core.h"
#include "host/playback/playlist.h"
#include "host/store/settings_store.h"
#include "platform/timer/clock.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"
#include "tests/support/fake_converter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int RATE = 8000;
constexpr int BLOCK_FRAMES = 80; // 10 ms of 16-bit stereo

// A converter whose song never ends: only a button ends it. Seeks arrive on the core callback
// from whatever thread asks for them and are taken over by the next block.
class EndlessConverter : public Dispatchable {
  public:
    virtual ~EndlessConverter() = default;
    std::atomic<int> seeksReceived{0};
    std::atomic<int> lastSeekMs{-1};

    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        switch (message) {
        case ConverterCode::canConvertFrom:
        case ConverterCode::getInfos:
            dispatchResult<int32_t>(result, 1);
            return 1;
        case ConverterCode::getCoreCallback:
            dispatchResult<Dispatchable *>(result, &callback);
            return 1;
        case ConverterCode::getPositionMs:
            dispatchResult<int32_t>(result, -1);
            return 1;
        case ConverterCode::processData: {
            Dispatchable *chunks = dispatchArgument<Dispatchable *>(arguments, argumentCount, 1);
            dispatchSend(chunks, ChunkListCode::addChunk, "PCM", static_cast<const void *>(block.data()),
                         static_cast<int32_t>(block.size() * sizeof(int16_t)),
                         static_cast<Dispatchable *>(&info));
            dispatchResult<int32_t>(result, 1);
            return 1;
        }
        default:
            return 0;
        }
    }

  private:
    class Callback : public Dispatchable {
      public:
        explicit Callback(EndlessConverter &owner) : owner(owner) {}
        virtual ~Callback() = default;
        int dispatch(int message, void *result, void **arguments, int argumentCount) override {
            if (message != CoreCallbackCode::onCoreEvent ||
                dispatchArgument<int32_t>(arguments, argumentCount, 0) != CoreEvent::seek)
                return 0;
            owner.lastSeekMs = dispatchArgument<int32_t>(arguments, argumentCount, 1);
            owner.seeksReceived++;
            dispatchResult<int32_t>(result, 0);
            return 1;
        }

      private:
        EndlessConverter &owner;
    };

    Callback callback{*this};
    support::BlockFormat info{RATE, 16, 2};
    std::vector<int16_t> block = std::vector<int16_t>(BLOCK_FRAMES * 2, 1000);
};

// Counts the audio it is given, at about the pace of a sound card.
class PacedSink : public host::AudioSink {
  public:
    bool write(const host::AudioFormat &format, const void *, size_t bytes) override {
        {
            std::lock_guard<std::mutex> guard(lock);
            frames += static_cast<long>(bytes / static_cast<size_t>(format.frameBytes()));
        }
        arrived.notify_all();
        std::this_thread::sleep_for(1ms);
        return true;
    }
    bool finish() override {
        finished = true;
        return true;
    }
    // Waits until more than `than` frames have arrived; false when none came within the limit.
    bool waitForFramesAbove(long than) {
        std::unique_lock<std::mutex> guard(lock);
        return arrived.wait_for(guard, 20s, [&] { return frames > than; });
    }
    long framesSoFar() {
        std::lock_guard<std::mutex> guard(lock);
        return frames;
    }
    std::atomic<bool> finished{false};

  private:
    std::mutex lock;
    std::condition_variable arrived;
    long frames = 0;
};

// The window-loop stand-in: work posted from any thread, run on the thread that runs the loop.
class PostedWork {
  public:
    void post(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> guard(lock);
            queue.push_back(std::move(work));
        }
        posted.notify_all();
    }
    // Runs posted work until `done` answers true (checked after each piece and on every wake).
    void runUntil(const std::function<bool()> &done) {
        while (!done()) {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> guard(lock);
                posted.wait_for(guard, 10ms, [&] { return !queue.empty(); });
                if (queue.empty())
                    continue;
                work = std::move(queue.front());
                queue.pop_front();
            }
            work();
        }
    }

  private:
    std::mutex lock;
    std::condition_variable posted;
    std::deque<std::function<void()>> queue;
};

struct CoreUnderTest {
    host::ServiceRegistry services;
    host::Playlist playlist;
    host::FileTypes fileTypes;
    host::TextPool texts;
    host::SettingsStore settings;
    host::Console console{host::Verbosity::quiet};
    EndlessConverter converter;
    support::SingleConverterFactory factory{converter};
    std::filesystem::path song;
    host::PlaybackCore core{{services, playlist, fileTypes, texts, settings, console, nullptr}};

    CoreUnderTest() {
        song = std::filesystem::temp_directory_path() /
               ("playback-threads-" + std::to_string(::getpid()) + ".song");
        std::ofstream(song) << "song";
        services.registerFactory(&factory);
        playlist.add("file:" + song.string());
    }
    ~CoreUnderTest() { std::filesystem::remove(song); }
};

int callCore(host::PlaybackCore &core, int message, int32_t value = 0) {
    return dispatchCall<int32_t>(&core, message, -1, int32_t{0}, value);
}

TEST(PlaybackThreads, MainThreadStaysFreeAndControlsThePlayingSong) {
    CoreUnderTest under;
    PacedSink sink;
    host::ProgressBar progress(under.console, false);
    ASSERT_TRUE(under.core.start(sink, progress));
    EXPECT_FALSE(under.core.start(sink, progress)) << "a second start while one plays";
    ASSERT_TRUE(sink.waitForFramesAbove(0)) << "the song never reached the sink";

    PostedWork loop;
    // Another thread asks the main thread questions while the song plays; every one is answered.
    constexpr int QUESTIONS = 20;
    std::atomic<int> answered{0};
    std::thread asker([&] {
        for (int i = 0; i < QUESTIONS; i++) {
            std::promise<int> answer;
            std::future<int> reply = answer.get_future();
            loop.post([&] { answer.set_value(callCore(under.core, CoreCode::getStatus)); });
            if (reply.wait_for(20s) == std::future_status::ready && reply.get() == 1)
                answered++;
        }
    });
    loop.runUntil([&] { return answered == QUESTIONS; });
    asker.join();
    EXPECT_EQ(answered, QUESTIONS);

    // Pause from the main thread.
    under.core.pressButton(CoreButton::pause);
    EXPECT_EQ(callCore(under.core, CoreCode::getStatus), 3);

    // Seek while paused, through the core message as a component sends it.
    EXPECT_EQ(callCore(under.core, CoreCode::seek, 5000), 1);
    EXPECT_EQ(under.converter.seeksReceived, 1);
    EXPECT_EQ(under.converter.lastSeekMs, 5000);
    EXPECT_GE(callCore(under.core, CoreCode::getPosition), 5000);

    callCore(under.core, CoreCode::setVolume, 100);
    EXPECT_EQ(callCore(under.core, CoreCode::getVolume), 100);

    // Resume; the song goes on from the seek.
    under.core.pressButton(CoreButton::play);
    EXPECT_EQ(callCore(under.core, CoreCode::getStatus), 1);
    long before = sink.framesSoFar();
    EXPECT_TRUE(sink.waitForFramesAbove(before)) << "the song did not go on after the pause";

    under.core.stop();
    host::PlaybackCore::Outcome outcome = under.core.wait();
    EXPECT_EQ(outcome.played, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_TRUE(sink.finished);
    EXPECT_EQ(callCore(under.core, CoreCode::getStatus), 0);
    EXPECT_EQ(under.factory.handedOut, 0) << "the converter was not given back";
    EXPECT_EQ(under.services.outstandingInstances(), 0);
}

TEST(PlaybackThreads, StopPressedAtOnceAfterStartEndsThePlayback) {
    // Sink and progress outlive the core, whose end stops the second playback below.
    PacedSink sink;
    host::Console quiet(host::Verbosity::quiet);
    host::ProgressBar progress(quiet, false);
    CoreUnderTest under;
    ASSERT_TRUE(under.core.start(sink, progress));
    under.core.stop();
    host::PlaybackCore::Outcome outcome = under.core.wait();
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(under.factory.handedOut, 0);
    // The core can play again once the first playback was waited for.
    ASSERT_TRUE(under.core.start(sink, progress));
    ASSERT_TRUE(sink.waitForFramesAbove(sink.framesSoFar()));
}

// Audio counted as it arrives behind a paced sink whose clock is fake: the playback thread's waits
// move it on, and the test moves it through a pause.
struct CountedFrames : host::AudioSink {
    std::atomic<long> &frames;
    explicit CountedFrames(std::atomic<long> &frames) : frames(frames) {}
    bool write(const host::AudioFormat &format, const void *, size_t bytes) override {
        frames += static_cast<long>(bytes / static_cast<size_t>(format.frameBytes()));
        return true;
    }
    bool finish() override { return true; }
};

TEST(PlaybackThreads, APauseOrASeekIsNotMadeUpByRacingAhead) {
    platform::FakeClock clock;
    std::atomic<long> frames{0};
    std::atomic<int64_t> waited{0};
    auto sink = host::makePacedSink(std::make_unique<CountedFrames>(frames), clock, [&](int64_t us) {
        waited += us;
        clock.advanceMicroseconds(us);
    });
    host::Console quiet(host::Verbosity::quiet);
    host::ProgressBar progress(quiet, false);
    CoreUnderTest under;
    auto waitForFrames = [&](long count) {
        auto limit = std::chrono::steady_clock::now() + 20s;
        while (frames < count && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(1ms);
        return frames >= count;
    };
    ASSERT_TRUE(under.core.start(*sink, progress));
    ASSERT_TRUE(waitForFrames(RATE));

    // A minute paused (with a seek in it); once it goes on, a second of audio takes a second.
    for (bool seekWhilePaused : {false, true}) {
        SCOPED_TRACE(seekWhilePaused ? "seek while paused" : "pause");
        under.core.pressButton(CoreButton::pause);
        std::this_thread::sleep_for(50ms); // the playback thread comes to rest in the pause
        clock.advanceMilliseconds(60000);
        if (seekWhilePaused) {
            ASSERT_TRUE(under.core.seek(1000));
        }
        long before = frames;
        int64_t waitedBefore = waited;
        under.core.pressButton(CoreButton::play);
        ASSERT_TRUE(waitForFrames(before + 2 * RATE));
        long played = frames - before;
        // A block may have been on its way when the pause came, and one is counted before its wait.
        EXPECT_GE(waited - waitedBefore, (played - 2 * BLOCK_FRAMES) * 1000000LL / RATE)
            << "the song raced through the time it stood still";
    }
    under.core.stop();
    under.core.wait();
}

} // namespace
