// Playlists in M3U files: what a list written by the player reads back as, lists written by other
// programs (relative paths, URIs, Windows separators, CRLF), the command line's lists, and a list
// replaced whole even when its writer is killed half-way.
#include "host/playback/m3u_playlist.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "host/playback/playlist_builder.h"
#include "host/store/atomic_file.h"
#include "tests/support/temporary_folder.h"

namespace {

using Strings = std::vector<std::string>;

// Each test puts real files into its own temporary folder, since the fixture is made anew per
// test, and sends lists through the host functions. Text from host::m3uText goes to disk through
// writeFileAtomically and comes back through readM3u, while the command-line test enters one level
// higher, at buildPlaylist. Refused entries don't fail a reading: they are left out of the paths
// and named in problems.
class M3uTest : public testing::Test {
  protected:
    std::string song(const std::string &name) { return folder.writeText(name, "song"); }

    support::TemporaryFolder folder{"studio-m3u"};
};

TEST_F(M3uTest, OddNamesWrittenReadBackAsTheSamePaths) {
    // Spaces, a leading "#", a line break, non-ASCII and percent signs in the names; one
    // song inside the list's folder, one below it, one outside.
    Strings paths = {song("lists/my song #1.pc"),  song("lists/#hash.pc"),
                     song("lists/line\nbreak.pc"), song("lists/sub/Ménuet – ré.mid"),
                     song("lists/100%41 %.pc"),    song("elsewhere/ out .pc")};
    std::vector<host::M3uSong> songs;
    for (const std::string &path : paths)
        songs.push_back({path, "Title, with comma", "Bach", 49600});
    std::string list = folder.path("lists/list.m3u8");
    std::string error;
    // m3uText gets the folder the list is stored in, because the relative names it writes are
    // resolved against that folder on reading.
    ASSERT_TRUE(host::writeFileAtomically(list, host::m3uText(songs, folder.path("lists")), error)) << error;

    std::string text = support::readText(list);
    // rfind at position 0 is a starts-with test. The 49600 ms are written as 50, rounded to the
    // nearest second, and the comma in the title stays as it is because the first comma already
    // ends the duration.
    EXPECT_EQ(text.rfind("#EXTM3U\n#EXTINF:50,Bach - Title, with comma\nmy song #1.pc\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nsub/Ménuet – ré.mid\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + paths[5] + "\n"), std::string::npos) << "outside the folder: absolute";
    host::M3uContents read = host::readM3u(list);
    // Equality covers order and exact bytes: "100%41 %.pc" must not come back as "100A %.pc", and
    // the names with a leading "#" or a line break must not be lost as a comment or split in two.
    EXPECT_EQ(read.paths, paths);
    EXPECT_TRUE(read.problems.empty());
}

TEST_F(M3uTest, ListsOfOtherProgramsAreResolvedAgainstTheirFolder) {
    std::string first = song("songs/first.pc"), second = song("songs/second song.pc"),
                third = song("third.pc");
    // The byte order mark stands before #EXTM3U and an empty line follows the first song. Only the
    // URI has its %20 decoded, and "..\third.pc" climbs from songs to the folder above.
    folder.writeText("songs/list.m3u", "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:12,Someone - First\r\nfirst.pc\r\n\r\n"
                                       "file://" +
                                           folder.path("songs") +
                                           "/second%20song.pc\r\n"
                                           "..\\third.pc\r\nhttp://example.org/x.mid\r\ninner.m3u\r\n");
    host::M3uContents read = host::readM3u(folder.path("songs/list.m3u"));
    EXPECT_EQ(read.paths, (Strings{first, second, third}));
    // Asserted, because the lines below index into problems.
    ASSERT_EQ(read.problems.size(), 2u);
    EXPECT_NE(read.problems[0].find("not a local file"), std::string::npos);
    EXPECT_NE(read.problems[1].find("inner.m3u"), std::string::npos);
}

TEST_F(M3uTest, AListOnTheCommandLineGivesItsSongsInItsOrder) {
    std::string first = song("first.pc"), second = song("second.pc");
    folder.writeText("list.m3u", "second.pc\nmissing.pc\nfirst.pc\nlist.m3u\n");
    host::FileTypes types;
    types.add("*.pc", "Pianocorder files");
    host::BuiltPlaylist built = host::buildPlaylist({folder.path("list.m3u"), first}, types);
    // The song named both in the list and as an argument appears twice: duplicates are kept, and
    // the list's songs stand where the list stood among the arguments.
    EXPECT_EQ(built.entries, (Strings{"file:" + second, "file:" + first, "file:" + first}));
    // The list naming itself is left out, and the missing song is named.
    ASSERT_EQ(built.problems.size(), 2u);
    EXPECT_NE(built.problems[1].find("missing.pc"), std::string::npos);
}

TEST_F(M3uTest, AWriterKilledWhileWritingLeavesTheOldListOrTheNewOneWhole) {
    std::string list = folder.path("playlist.m3u8");
    // The number goes into every path, so any line tells which version it came from. With 20000
    // songs a write takes long enough for a kill to land inside it.
    auto version = [&](int number) {
        std::vector<host::M3uSong> songs;
        for (int i = 0; i < 20000; i++)
            songs.push_back({"/songs/" + std::to_string(number) + "/song " + std::to_string(i) + ".pc",
                             "Song", "", 1000});
        return host::m3uText(songs, "");
    };
    std::string error;
    // A whole list exists before the first writer starts, so a kill that comes before any
    // replacement still finds 20000 songs.
    ASSERT_TRUE(host::writeFileAtomically(list, version(0), error));
    for (int round = 0; round < 6; round++) {
        pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // The child never leaves this loop, so it can't return into the test runner; only the
            // SIGKILL ends it. It alternates versions 1 and 0.
            for (int number = 1;; number++) {
                std::string ignored;
                host::writeFileAtomically(list, version(number % 2), ignored);
            }
        }
        // The delay grows from 30 to 115 ms over the six rounds, so the kills fall at different
        // points of the writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 17 * round));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        host::M3uContents read = host::readM3u(list);
        // readM3u doesn't look for the songs on disk, so these invented paths all count. A list
        // cut short would give fewer.
        ASSERT_EQ(read.paths.size(), 20000u) << "round " << round;
        // The first nine characters, such as "/songs/1/", include the version number.
        EXPECT_EQ(read.paths.back().substr(0, 9), read.paths.front().substr(0, 9)) << "a mixed list";
    }
}

} // namespace
