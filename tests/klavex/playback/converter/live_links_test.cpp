// The windows the converter feeds may go while a song plays: a console or roll view destroyed
// while the playback thread feeds it through its link is never used once its destruction began.
#include "klavex/display/console/display_codes.h"
#include "klavex/display/console/superscan_console.h"
#include "klavex/playback/converter/display_links.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A roll view as its window would be: it owns what it is fed and leaves the link before it goes.
class OwnedRollView final : public RollViewLink {
  public:
    OwnedRollView() { currentRollView.set(this); }
    ~OwnedRollView() { currentRollView.clearAndWait(this); }
    void feedFrame(const PianocorderFrame &frame, bool) override {
        if (frames.size() == 64)
            frames.clear();
        frames.push_back(frame);
        fed++;
    }
    void clearRoll() override { frames.clear(); }
    std::vector<PianocorderFrame> frames;
    std::atomic<int> fed{0};
};

} // namespace

TEST(ConverterLinks, WindowsDestroyedWhileTheyAreFedAreLeftAlone) {
    std::atomic<bool> stop{false};
    // Feeds both windows as the frame engine does, as fast as it can.
    std::thread playback([&] {
        const PianocorderFrame frame = PianocorderFrame::blank();
        for (unsigned n = 0; !stop; n++) {
            currentRollView.with([&](RollViewLink &rollView) { rollView.feedFrame(frame, false); });
            // A clear now and then keeps the queue of a console that does not tick short.
            const uint8_t byte = n % 64 == 0 ? SuperscanCode::CLEAR : 'A';
            SuperscanConsole::instance.with([&](SuperscanConsole &console) { console.feedByte(byte); });
        }
    });

    for (int round = 0; round < 200; round++) {
        auto rollView = std::make_unique<OwnedRollView>();
        auto console = std::make_unique<SuperscanConsole>();
        SuperscanConsole::instance.set(console.get());
        // Destroyed only once the playback thread is feeding both.
        while (rollView->fed == 0 || console->queuedBytes() == 0)
            std::this_thread::yield();
        if (round % 2 == 0) {
            console.reset();
            rollView.reset();
        } else {
            rollView.reset();
            console.reset();
        }
        EXPECT_FALSE(SuperscanConsole::instance.isSet());
        EXPECT_FALSE(currentRollView.isSet());
    }
    stop = true;
    playback.join();
}
