// Registered file types: matching, folder expansion and the filter list.
#include "host/api/file_types.h"
#include "host/playback/playlist_builder.h"
#include "tests/host/host_fixture.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace host {
namespace {

using testing::ElementsAre;

// Checks how patterns and folders become playlist entries. FileTypes holds pattern lists with
// their captions and answers whether a path matches; buildPlaylist uses it to pick files while it
// expands folders, and returns the entries beside a list of problems. The playlist tests write
// small files into a work folder and compare the entries in order, so the sorting is tested along
// with the choice.
TEST(FileTypes, MatchesRegisteredPatternsIgnoringCase) {
    FileTypes types;
    types.add("*.fil; *.esq; *.evt", "Yamaha ESEQ files");
    types.add("*.pc", "Pianocorder files");
    struct Case {
        const char *path;
        bool matches;
    };
    // The pattern is held against the file name, not the path, so /a.pc/readme.txt fails. It has
    // to cover the whole name, so song.pcm fails, and evt lacks the dot.
    for (const Case &c : {Case{"/a/song.PC", true}, Case{"x.esq", true}, Case{"/a.pc/readme.txt", false},
                          Case{"song.pcm", false}, Case{"evt", false}, Case{"/r/song.evt", true}})
        EXPECT_EQ(types.matches(c.path), c.matches) << c.path;
    // Pairs of caption and patterns, each ended by a NUL, and one more NUL after the last pair.
    const char listing[] = "Yamaha ESEQ files (*.fil;*.esq;*.evt)\0*.fil;*.esq;*.evt\0"
                           "Pianocorder files (*.pc)\0*.pc\0\0";
    // The array ends with one NUL more than is written, which the -1 drops. The length has to be
    // given, since a string made from the bare pointer would stop at the first NUL.
    const std::string expected(listing, sizeof listing - 1);
    EXPECT_EQ(types.filterList(), expected);
    EXPECT_TRUE(wildcardMatch("a?c*", "abcdef"));
    // A question mark stands for exactly one character, so a?c needs three and "ac" has two.
    EXPECT_FALSE(wildcardMatch("a?c", "ac"));
}

TEST(BuildPlaylist, ExpandsFoldersInNameOrderAndReportsWhatIsMissing) {
    hosttest::HostFolder folder(false);
    namespace fs = std::filesystem;
    for (const char *name : {"b.pc", "a.PC", "sub/c.pc", "notes.txt"}) {
        fs::create_directories((folder.work / name).parent_path());
        std::ofstream(folder.work / name) << "x";
    }
    fs::create_directories(folder.work / "empty");
    std::ofstream(folder.work / "single.txt") << "x";
    FileTypes types;
    types.add("*.pc", "Pianocorder files");
    std::string root = folder.work.string();
    // single.txt also lies in root but appears once: expanding the folder skips it, as no pattern
    // fits, while naming it outright takes it in without one. The missing path and the empty
    // folder each add a problem and do not stop the rest.
    BuiltPlaylist built =
        buildPlaylist({root, root + "/single.txt", root + "/gone.pc", root + "/empty"}, types);
    EXPECT_THAT(built.entries, ElementsAre("file:" + root + "/a.PC", "file:" + root + "/b.pc",
                                           "file:" + root + "/sub/c.pc", "file:" + root + "/single.txt"));
    ASSERT_EQ(built.problems.size(), 2u);
    EXPECT_NE(built.problems[0].find("gone.pc: no such file or folder"), std::string::npos);
    EXPECT_NE(built.problems[1].find("holds no playable files"), std::string::npos);
}

TEST(BuildPlaylist, LinksBackToAFolderAlreadyExpandedAddNothing) {
    hosttest::HostFolder folder(false);
    namespace fs = std::filesystem;
    fs::create_directories(folder.work / "songs" / "sub");
    std::ofstream(folder.work / "songs" / "a.pc") << "x";
    std::ofstream(folder.work / "songs" / "sub" / "b.pc") << "x";
    // Link targets count from the folder that holds the link, so both links lead back to songs.
    // Following them blindly would go round through itself/itself and sub/up/sub.
    fs::create_directory_symlink(".", folder.work / "songs" / "itself");
    fs::create_directory_symlink("..", folder.work / "songs" / "sub" / "up");
    FileTypes types;
    types.add("*.pc", "Pianocorder files");
    std::string root = (folder.work / "songs").string();
    BuiltPlaylist built = buildPlaylist({root}, types);
    EXPECT_THAT(built.entries, ElementsAre("file:" + root + "/a.pc", "file:" + root + "/sub/b.pc"));
    EXPECT_TRUE(built.problems.empty());
}

TEST(BuildPlaylist, AFolderSpelledAnyWayGivesTheSameEntryNames) {
    hosttest::HostFolder folder(false);
    // The folder sub stays empty; it is there so that songs/sub/.. leads through a real folder.
    std::filesystem::create_directories(folder.work / "songs" / "sub");
    std::ofstream(folder.work / "songs" / "a.pc") << "x";
    FileTypes types;
    types.add("*.pc", "Pianocorder files");
    std::string songs = (folder.work / "songs").string();
    for (const std::string &spelling : {songs, songs + "/", songs + "/./", songs + "/sub/..", songs + "//"})
        EXPECT_THAT(buildPlaylist({spelling}, types).entries, ElementsAre("file:" + songs + "/a.pc"))
            << spelling;
    EXPECT_THAT(buildPlaylist({songs + "/sub/../a.pc"}, types).entries,
                ElementsAre("file:" + songs + "/a.pc"));
}

} // namespace
} // namespace host
