// Playlist order with Shuffle and Repeat, and editing while an entry plays.
#include "host/api/playlist_service.h"
#include "host/playback/playlist.h"

#include "runtime/dispatchcall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

void fill(Playlist &playlist, std::initializer_list<const char *> names) {
    for (const char *name : names)
        playlist.add(std::string("file:/") + name);
}

// Records what plays, from start until advance reports the end or the limit is reached. With
// repeat on, advance does not end by itself, so the limit is what stops the loop. A playlist that
// cannot start gives an empty order.
std::vector<std::string> playAll(Playlist &playlist, bool shuffle, bool repeat, int limit) {
    std::vector<std::string> order;
    if (!playlist.start(shuffle))
        return order;
    // The entry chosen by start is recorded before the first advance. A "?" in the result would
    // show that playing went on without a current entry.
    do
        order.push_back(playlist.current().value_or("?"));
    while (static_cast<int>(order.size()) < limit && playlist.advance(shuffle, repeat));
    return order;
}

TEST(Playlist, PlaysInOrderAndRepeatStartsOver) {
    Playlist playlist;
    fill(playlist, {"a", "b", "c"});
    EXPECT_THAT(playAll(playlist, false, false, 10), ElementsAre("file:/a", "file:/b", "file:/c"));
    EXPECT_THAT(playAll(playlist, false, true, 5),
                ElementsAre("file:/a", "file:/b", "file:/c", "file:/a", "file:/b"));
    Playlist empty;
    EXPECT_TRUE(playAll(empty, false, true, 5).empty());
}

TEST(Playlist, ShufflePlaysEachEntryOncePerRound) {
    Playlist playlist;
    fill(playlist, {"a", "b", "c", "d"});
    // A fixed seed keeps the shuffled order the same from run to run.
    playlist.seed(7);
    // The limit of 10 is above the four entries, so the round must end by itself.
    std::vector<std::string> round = playAll(playlist, true, false, 10);
    EXPECT_THAT(round, UnorderedElementsAre("file:/a", "file:/b", "file:/c", "file:/d"));
    std::vector<std::string> twoRounds = playAll(playlist, true, true, 8);
    // The second round begins at index 4. Its order may differ, but each entry must come once
    // before any comes again.
    EXPECT_THAT(std::vector<std::string>(twoRounds.begin() + 4, twoRounds.end()),
                UnorderedElementsAre("file:/a", "file:/b", "file:/c", "file:/d"));
}

TEST(Playlist, RemovingThePlayingEntryMakesTheNextOneFollow) {
    Playlist playlist;
    fill(playlist, {"a", "b", "c"});
    playlist.start(false);
    playlist.advance(false, false); // b plays
    playlist.remove(1);             // b is moved away while it plays
    EXPECT_EQ(playlist.current(), std::nullopt);
    // Removing b moved c to position 1, so advance must stay at that position instead of stepping
    // over c.
    ASSERT_TRUE(playlist.advance(false, false));
    EXPECT_EQ(playlist.current(), "file:/c");
    playlist.remove(0);
    // c was at position 1 and moves to 0 when a goes; the index has to follow the entry.
    EXPECT_EQ(playlist.currentIndex(), 0) << "removing an earlier entry keeps the current one";
    EXPECT_EQ(playlist.current(), "file:/c");
    EXPECT_FALSE(playlist.advance(false, false));
    EXPECT_TRUE(playlist.back());
    EXPECT_EQ(playlist.current(), "file:/c") << "back on the first entry stays there";
}

TEST(Playlist, ReorderingKeepsThePlayingEntryAndTheNextOneFollowsInTheNewOrder) {
    Playlist playlist;
    fill(playlist, {"a", "b", "c", "d"});
    // Positions run from 0 to 3 here, so 4 is refused.
    EXPECT_FALSE(playlist.startAt(4));
    ASSERT_TRUE(playlist.startAt(1)); // b plays
    // A new order must name each old position once. These are too short, have a duplicate, or
    // point past the end.
    for (const std::vector<int> &bad : std::vector<std::vector<int>>{{0, 1, 2}, {0, 1, 2, 2}, {0, 1, 2, 4}})
        EXPECT_FALSE(playlist.reorder(bad));
    // The list gives the old position for each new place: 3, 1, 0, 2 turns a b c d into d b a c. b
    // keeps position 1, and a now follows it.
    ASSERT_TRUE(playlist.reorder({3, 1, 0, 2})); // d b a c
    EXPECT_EQ(playlist.currentIndex(), 1);
    ASSERT_TRUE(playlist.advance(false, false));
    EXPECT_EQ(playlist.current(), "file:/a");
    // A removed playing entry leaves its place to the next one, wherever that one moves.
    playlist.remove(2);                       // d b c
    ASSERT_TRUE(playlist.reorder({2, 0, 1})); // c d b
    // With a removed, c was due next at position 2. The reordering moves c to position 0, and
    // advance must find it there, not play what now stands at 2.
    ASSERT_TRUE(playlist.advance(false, false));
    EXPECT_EQ(playlist.current(), "file:/c");
}

TEST(PlaylistService, EditsThePlaylistThroughItsMessages) {
    Playlist playlist;
    fill(playlist, {"a", "b"});
    TextPool texts;
    PlaylistService service(playlist, texts);
    // The -1 passed in differs from the expected count, so getting it back would fail the check.
    EXPECT_EQ(dispatchCall<int32_t>(&service, PlaylistCode::getPlaylistCount, -1, int32_t{0}), 1);
    // The list is reached in two steps: enumPlaylist gives a handle, and getPlaylist turns it into
    // the object that takes the editing messages. A handle that was not given out, such as 3,
    // yields null.
    int32_t handle = dispatchCall<int32_t>(&service, PlaylistCode::enumPlaylist, -1, int32_t{0}, int32_t{0});
    Dispatchable *list = dispatchCall<Dispatchable *>(&service, PlaylistCode::getPlaylist, nullptr, handle);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dispatchCall<Dispatchable *>(&service, PlaylistCode::getPlaylist, nullptr, int32_t{3}),
              nullptr);
    playlist.start(false);
    // The way a move renames an entry: remove it, insert the new name with position j - 1.
    dispatchSend(list, PlaylistCode::removeEntry, int32_t{1});
    // The new entry goes after the position given, so 0 puts it at 1, where b was.
    dispatchSend(list, PlaylistCode::insertEntry, "file:/moved/b", int32_t{0});
    // Position -1 means before the first entry.
    dispatchSend(list, PlaylistCode::insertEntry, "file:/first", int32_t{-1});
    ASSERT_EQ(dispatchCall<int32_t>(list, PlaylistCode::getEntryCount, -1), 3);
    std::vector<std::string> names;
    for (int32_t i = 0; i < 3; i++)
        names.push_back(dispatchCall<const char *>(list, PlaylistCode::getEntryName, "", i));
    EXPECT_THAT(names, ElementsAre("file:/first", "file:/a", "file:/moved/b"));
    // a was playing at 0 and the insertion in front moves it to 1; editing must not change what
    // plays.
    EXPECT_EQ(dispatchCall<int32_t>(list, PlaylistCode::getCurrentEntry, -2), 1);
    // A position past the end yields null, not an empty string, so a caller has to check for it.
    EXPECT_EQ(dispatchCall<const char *>(list, PlaylistCode::getEntryName, "", int32_t{9}), nullptr);
}

} // namespace
} // namespace host
