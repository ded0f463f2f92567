// The settings file: round trips, atomic replacement, damaged files and concurrent readers.
#include "host/store/settings_store.h"
#include "tests/host/host_fixture.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace host {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

TEST(SettingsStore, ValuesOutliveTheStoreAndKeepAwkwardText) {
    hosttest::HostFolder folder(false);
    fs::create_directories(folder.profile);
    std::string path = (folder.profile / "settings.txt").string();
    // Each entry holds text that would be misread if written to the file as it stands: an equals
    // sign in a name, a name that looks like a section header, line breaks and a backslash, an
    // empty value, and spaces at both ends of a value.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"Plain", "1"},
        {"With=equals", "a=b"},
        {"[Bracketed", "#not a comment"},
        {"Lines", "one\r\ntwo\\three"},
        {"Empty", ""},
        {"Fade on stop/pause enabled", " spaced "}};
    {
        // The inner scope ends this store before the file is opened again, so what the second
        // store returns can only have come from disk.
        SettingsStore store(path);
        std::string notice;
        // No file exists yet, and loading still succeeds.
        ASSERT_TRUE(store.load(notice));
        for (const auto &[name, value] : values)
            ASSERT_TRUE(store.set(SettingsSection::settings, name, value)) << store.error();
        // The same name as a value in the other section: the two must not overwrite each other.
        ASSERT_TRUE(store.set(SettingsSection::privateConfiguration, "Plain", "private"));
    }
    SettingsStore reopened(path);
    std::string notice;
    ASSERT_TRUE(reopened.load(notice));
    EXPECT_EQ(notice, "");
    for (const auto &[name, value] : values)
        EXPECT_EQ(reopened.get(SettingsSection::settings, name), value) << name;
    EXPECT_EQ(reopened.get(SettingsSection::privateConfiguration, "Plain"), "private");
    // "Lines" was set only in the settings section, so a lookup in the private one finds nothing
    // instead of falling through to the other.
    EXPECT_EQ(reopened.get(SettingsSection::privateConfiguration, "Lines"), std::nullopt);
    EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST(SettingsStore, ADamagedFileIsMovedAsideNotEmptied) {
    // One kind of damage each: an entry before any section, a line without an equals sign, an
    // unknown escape, and an unknown section.
    for (const char *damage : {"Name=value before a section\n", "[settings]\nno equals sign\n",
                               "[settings]\nbad\\escape=1\n", "[unknown]\nA=1\n"}) {
        hosttest::HostFolder folder(false);
        fs::create_directories(folder.profile);
        fs::path path = folder.profile / "settings.txt";
        std::ofstream(path) << damage;
        SettingsStore store(path.string());
        std::string notice;
        // Damage does not make loading fail. It returns true, describes the problem in the notice,
        // and leaves the store empty and usable.
        ASSERT_TRUE(store.load(notice));
        EXPECT_THAT(notice, HasSubstr("is damaged")) << damage;
        EXPECT_FALSE(fs::exists(path)) << damage;
        // The moved file's new name is not assumed: any file in the folder with exactly the
        // damaged text counts, and there must be one.
        int kept = 0;
        for (const auto &entry : fs::directory_iterator(folder.profile))
            if (hosttest::readText(entry.path()) == damage)
                kept++;
        EXPECT_EQ(kept, 1) << damage;
        EXPECT_TRUE(store.entries(SettingsSection::settings).empty());
    }
}

TEST(SettingsStore, ReadersSeeWholeValuesWhileAWriterReplacesTheFile) {
    hosttest::HostFolder folder(false);
    fs::create_directories(folder.profile);
    std::string path = (folder.profile / "settings.txt").string();
    SettingsStore store(path);
    std::string notice;
    ASSERT_TRUE(store.load(notice));
    // The value is stored before the reader starts, so a missing Counter, in memory or in the
    // file, is always a bad read.
    ASSERT_TRUE(store.set(SettingsSection::settings, "Counter", "0"));
    std::atomic<bool> done{false};
    std::atomic<int> badReads{0};
    std::thread reader([&] {
        while (!done) {
            // Reads the same store object that the main thread is writing to, so get and set must
            // be able to run at the same time.
            auto value = store.get(SettingsSection::settings, "Counter");
            if (!value || value->empty() || value->find_first_not_of("0123456789") != std::string::npos)
                badReads++;
            // The file on disk is always a complete one.
            SettingsStore::Values settings, privateValues;
            int badLine = 0;
            // The second check bypasses the store and parses the file itself. A file caught half
            // replaced would fail to parse or lack Counter.
            if (!SettingsStore::parse(hosttest::readText(path), settings, privateValues, badLine) ||
                settings.count("Counter") == 0)
                badReads++;
        }
    });
    for (int i = 1; i <= 60; i++)
        store.set(SettingsSection::settings, "Counter", std::to_string(i));
    // Must come before the join, because the reader loops until it sees this flag.
    done = true;
    reader.join();
    EXPECT_EQ(badReads, 0);
    EXPECT_EQ(store.get(SettingsSection::settings, "Counter"), "60");
}

TEST(SettingsStore, TwoProgramsWritingOneProfileEachLeaveAWholeFile) {
    hosttest::HostFolder folder(false);
    fs::create_directories(folder.profile);
    std::string path = (folder.profile / "settings.txt").string();
    // Two stores on one file stand for two programs sharing a profile.
    SettingsStore first(path), second(path);
    // Atomic because both writer threads add to it.
    std::atomic<int> failedWrites{0};
    auto writer = [&](SettingsStore &store, const char *name) {
        for (int i = 0; i < 150; i++)
            if (!store.set(SettingsSection::settings, name, std::to_string(i)))
                failedWrites++;
    };
    // std::thread copies its arguments, so std::ref is needed to have each writer work on the
    // store declared above. Each thread makes 150 writes under its own name, and none may fail
    // because the other is writing.
    std::thread one(writer, std::ref(first), "First"), two(writer, std::ref(second), "Second");
    one.join();
    two.join();
    EXPECT_EQ(failedWrites, 0) << first.error() << second.error();
    SettingsStore::Values settings, privateValues;
    int badLine = 0;
    EXPECT_TRUE(SettingsStore::parse(hosttest::readText(path), settings, privateValues, badLine));
    std::vector<std::string> files;
    for (const auto &entry : fs::directory_iterator(folder.profile))
        files.push_back(entry.path().filename().string());
    // Any leftover of the 300 writes would show up as a second name in this list.
    EXPECT_EQ(files, std::vector<std::string>{"settings.txt"}) << "no new file is left behind";
}

TEST(SettingsStore, AFileThatCannotBeWrittenIsReportedButTheValueKept) {
    SettingsStore store("/nonexistent-folder-for-studio/settings.txt");
    std::string notice;
    // Loading succeeds even though the folder is missing; the trouble shows only at the first
    // write.
    ASSERT_TRUE(store.load(notice));
    EXPECT_FALSE(store.set(SettingsSection::settings, "A", "1"));
    EXPECT_THAT(store.error(), HasSubstr("cannot create"));
    // A false return from set concerns the file only: the new value is still in memory, and the
    // running program goes on using it.
    EXPECT_EQ(store.get(SettingsSection::settings, "A"), "1");
}

} // namespace
} // namespace host
