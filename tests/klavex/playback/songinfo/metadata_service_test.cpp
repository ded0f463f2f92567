// The metadata service through its messages, and the song-preferences log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "klavex/playback/songinfo/metadata_service.h"
#include "klavex/playback/songinfo/song_prefs_log.h"
#include "runtime/dispatchcall.h"

namespace {

// Sends the service its messages through dispatchCall and compares the answers, then checks the
// preferences log against a real file. A dispatchCall takes the message code, a fallback answer,
// then the arguments. The fallbacks differ from the expected answers, so a message left unanswered
// fails its check. The log test works in a temporary folder made the current directory, because
// logSongPrefs is given no path for its file.
TEST(MetaDataServiceTest, DeclaredFields) {
    MetaDataService service;
    struct Case {
        const char *name;
        int32_t type;
        int32_t answer;
    } cases[] = {
        {"TempoPercent", 2, 1},
        {"tempopercent", 0, 1},
        {"VOLUMEOFFSET", 2, 1},
        {"TransposeOffset", 0, 1},
        {"TempoPercent", 1, 0},
        {"Tempo", 0, 0},
        {"", 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dispatchCall<int32_t>(&service, MetaDataCode::hasField, -1, c.name, c.type), c.answer)
            << c.name << " " << c.type;
    // The cast makes the null a const char * argument; a bare nullptr would have its own type,
    // std::nullptr_t.
    EXPECT_EQ(dispatchCall<int32_t>(&service, MetaDataCode::hasField, -1, static_cast<const char *>(nullptr),
                                    int32_t{0}),
              0);

    const char *const names[] = {"TempoPercent", "VolumeOffset", "TransposeOffset"};
    for (int32_t index = 0; index < 3; index++) {
        char name[64];
        // Starting at -1 shows that the service wrote every output, including the two expected to
        // be 0.
        int32_t type = -1, value2 = -1, value3 = -1;
        EXPECT_EQ(dispatchCall<int32_t>(&service, MetaDataCode::enumField, -1, index,
                                        static_cast<char *>(name), int32_t{sizeof name}, &type, &value2,
                                        &value3),
                  1);
        EXPECT_STREQ(name, names[index]);
        EXPECT_EQ(type, 2);
        EXPECT_EQ(value2, 0);
        EXPECT_EQ(value3, 0);
    }
    // No terminator is present beforehand, so the service has to write one: with size 5,
    // "TempoPercent" is cut to four characters plus the null.
    char shortName[5] = {'x', 'x', 'x', 'x', 'x'};
    int32_t type = -1, value2 = -1, value3 = -1;
    EXPECT_EQ(dispatchCall<int32_t>(&service, MetaDataCode::enumField, -1, int32_t{0},
                                    static_cast<char *>(shortName), int32_t{5}, &type, &value2, &value3),
              1);
    EXPECT_STREQ(shortName, "Temp");
    // Three fields are declared, so 3 and -1 are the nearest indexes outside the range 0 to 2.
    EXPECT_EQ(dispatchCall<int32_t>(&service, MetaDataCode::enumField, -1, int32_t{3},
                                    static_cast<char *>(shortName), int32_t{5}, &type, &value2, &value3),
              0);
    EXPECT_EQ(dispatchCall<int32_t>(&service, MetaDataCode::enumField, -1, int32_t{-1},
                                    static_cast<char *>(shortName), int32_t{5}, &type, &value2, &value3),
              0);
}

TEST(MetaDataServiceTest, IdentityAndChangeNotices) {
    MetaDataService service;
    GUID expected = {0x7FB25010, 0xE35A, 0x4DEE, {0xB2, 0xFD, 0xD6, 0xD6, 0xDB, 0xFC, 0x5A, 0x6B}};
    EXPECT_EQ(dispatchCall<GUID>(&service, MetaDataCode::getGuid, INVALID_GUID), expected);
    EXPECT_STREQ(dispatchCall<const char *>(&service, MetaDataCode::getOwnerName, nullptr), "klavex");
    EXPECT_EQ(dispatchCall<int32_t>(&service, MetaDataCode::changeNotice, 0, expected, int32_t{1}, int32_t{2},
                                    int32_t{3}, int32_t{4}, int32_t{5}),
              1);
    // The service does not answer code 60, so the fallback -7 comes back.
    EXPECT_EQ(dispatchCall<int32_t>(&service, 60, -7), -7);
}

TEST(SongPrefsLog, AppendsOnlyToAnExistingLog) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("klavex-prefslog-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The current directory belongs to the whole process, so it is saved here and restored before
    // the folder is removed.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    logSongPrefs("file:/songs/a.pc", 90, -2);
    EXPECT_FALSE(std::filesystem::exists(folder / "pc_tempos.txt"));

    // The temporary stream closes at the end of the statement, so "kept" is on disk before the
    // first line is appended.
    std::ofstream(folder / "pc_tempos.txt") << "kept\n";
    logSongPrefs("file:/songs/a.pc", 90, -2);
    logSongPrefs("b.mid", 110, 3);
    std::stringstream text;
    text << std::ifstream(folder / "pc_tempos.txt").rdbuf();
    EXPECT_EQ(text.str(), "kept\nfile:/songs/a.pc|90|-2\nb.mid|110|3\n");

    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

} // namespace
