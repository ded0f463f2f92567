// The keyboard display: its loading screen once per process and updates of changed positions.
#include "tests/klavex/display/composer/composer_fixture.h"

using namespace SuperscanCode;

namespace {

class KeyboardDisplayTest : public ComposerFixture {
  protected:
    void startKeyboardSong() {
        composer.setKeyboardMode(true);
        start();
        drain();
    }

    // Runs idle content once (the queue must be empty) and returns what it queued, the byte
    // taken for this frame included.
    std::deque<uint8_t> idleOnce() {
        EXPECT_TRUE(queue().empty());
        uint8_t first = composer.nextDisplayByte();
        std::deque<uint8_t> bytes = queue();
        bytes.push_front(first);
        drain();
        return bytes;
    }

    void observeKeys(std::initializer_list<int> keys) {
        PianocorderFrame frame = PianocorderFrame::blank();
        static constexpr int keyBytes[10] = {2, 3, 4, 5, 6, 9, 10, 11, 12, 13};
        for (int key : keys)
            frame.bytes[keyBytes[key / 8]] |= static_cast<uint8_t>(0x80 >> (key % 8));
        composer.observeFrame(frame);
    }

    // The loading screen has drained: the next idle call marks the glyphs loaded.
    void finishLoading() {
        idleOnce();
        clock.advanceMilliseconds(30);
    }
};

TEST_F(KeyboardDisplayTest, LoadingScreenShowsOncePerProcess) {
    startKeyboardSong();
    std::deque<uint8_t> bytes = idleOnce();
    EXPECT_EQ(countCode(bytes, DEFINE_GLYPH), 64);
    std::string text = printedText(bytes);
    EXPECT_EQ(text.substr(0, 14), "Loading...  0%");
    EXPECT_NE(text.find("255075"), std::string::npos) << text;
    EXPECT_TRUE(composer.songState().keyboardLoading);
    // A request waits while the glyphs load: the loading bytes drained, the keys show first.
    composer.requestInfo();
    clock.advanceMilliseconds(30);
    bytes = idleOnce();
    EXPECT_TRUE(shared.keyboardGlyphsLoaded);
    EXPECT_FALSE(composer.songState().keyboardLoading);
    EXPECT_EQ(countCode(bytes, DEFINE_GLYPH), 0);
    EXPECT_EQ(printedText(bytes).find("Maple"), std::string::npos);
    bytes = idleOnce();
    EXPECT_NE(printedText(bytes).find("\"Maple Leaf Rag\""), std::string::npos);

    // A second composer of the process shows the keys at once.
    LedComposer second(clock, shared);
    second.setKeyboardMode(true);
    second.startSong("Next", "", "", "", false);
    second.output().clear();
    second.nextDisplayByte();
    EXPECT_EQ(countCode(second.output().bytes(), DEFINE_GLYPH), 0);

    // Leaving the keyboard mode forgets the glyphs.
    second.setKeyboardMode(false);
    EXPECT_FALSE(shared.keyboardGlyphsLoaded);
}

TEST_F(KeyboardDisplayTest, GlyphDefinitionsLightOneColumnPerBit) {
    startKeyboardSong();
    auto tokens = tokenize(idleOnce());
    int checked = 0;
    for (const DisplayToken &token : tokens) {
        if (token.code != DEFINE_GLYPH)
            continue;
        int g = static_cast<uint8_t>(token.arguments[0]);
        std::string expected;
        for (int k = 0; k < 6; ++k)
            expected += (g & (32 >> k)) ? "7F" : "00";
        EXPECT_EQ(token.arguments.substr(1), expected) << g;
        ++checked;
    }
    EXPECT_EQ(checked, 64);
}

TEST_F(KeyboardDisplayTest, OnlyChangedPositionsAreWritten) {
    startKeyboardSong();
    shared.keyboardGlyphsLoaded = true;
    // The first display after the song start clears twice and writes all 14 positions; keys
    // observed before it belong to the previous content.
    observeKeys({5});
    std::deque<uint8_t> expected = {CLEAR, FAST_ON, CLEAR, FAST_ON, SET_CURSOR, '2'};
    expected.insert(expected.end(), 14, 0x80);
    EXPECT_EQ(idleOnce(), expected);

    clock.advanceMilliseconds(30);
    observeKeys({0});
    EXPECT_EQ(idleOnce(), (std::deque<uint8_t>{SET_CURSOR, '2', 0x88}));

    // Key 0 released, key 10 (code 2, column 32) held: positions 2-4, the unchanged one between
    // written again.
    clock.advanceMilliseconds(30);
    observeKeys({10});
    EXPECT_EQ(idleOnce(), (std::deque<uint8_t>{SET_CURSOR, '2', 0x80, 0x80, 0xA0}));

    // Keys 4 and 76-79 (codes 1 and 13): the unchanged run between is skipped by a cursor move.
    clock.advanceMilliseconds(30);
    observeKeys({10, 4, 76, 77, 78, 79});
    EXPECT_EQ(idleOnce(), (std::deque<uint8_t>{SET_CURSOR, '3', 0xA0, SET_CURSOR, 'F', 0xBC}));

    // Nothing changed: only the cursor moves out of the way.
    clock.advanceMilliseconds(30);
    observeKeys({10, 4, 76, 77, 78, 79});
    EXPECT_EQ(idleOnce(), (std::deque<uint8_t>{SET_CURSOR, 'G'}));
}

TEST_F(KeyboardDisplayTest, KeysHeldBetweenUpdatesAccumulate) {
    startKeyboardSong();
    shared.keyboardGlyphsLoaded = true;
    observeKeys({});
    idleOnce();
    clock.advanceMilliseconds(30);
    observeKeys({1});
    observeKeys({2}); // a short stroke between two updates still shows
    EXPECT_EQ(idleOnce(), (std::deque<uint8_t>{SET_CURSOR, '2', 0x86}));
}

TEST_F(KeyboardDisplayTest, AfterASilenceThePanelIsClearedAndRewritten) {
    startKeyboardSong();
    shared.keyboardGlyphsLoaded = true;
    observeKeys({0});
    idleOnce();
    clock.advanceMilliseconds(1500);
    observeKeys({0});
    std::deque<uint8_t> expected = {CLEAR, FAST_ON, SET_CURSOR, '2', 0x88};
    expected.insert(expected.end(), 13, 0x80);
    EXPECT_EQ(idleOnce(), expected);
}

} // namespace
