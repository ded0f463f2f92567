// Programs sharing a profile keep each other's changes: a write reads the file again and puts in
// only what this program changed; held writes make one change; a writer killed half-way leaves
// nothing that lasts. And where the profile folder is looked for.
#include "host/store/profile.h"
#include "host/store/settings_store.h"
#include "tests/host/host_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace host {
namespace {

namespace fs = std::filesystem;

SettingsStore::Values fileSettings(const std::string &path) {
    SettingsStore::Values settings, privateValues;
    int badLine = 0;
    EXPECT_TRUE(SettingsStore::parse(hosttest::readText(path), settings, privateValues, badLine)) << badLine;
    return settings;
}

struct Profile {
    hosttest::HostFolder folder{false};
    std::string path;
    Profile() {
        fs::create_directories(folder.profile);
        path = (folder.profile / "settings.txt").string();
    }
};

TEST(SettingsMerge, AWriteKeepsWhatAnotherProgramChangedMeanwhile) {
    Profile profile;
    std::string notice;
    SettingsStore player(profile.path), setter(profile.path);
    ASSERT_TRUE(player.set(SettingsSection::settings, "Datarate", "4500"));
    ASSERT_TRUE(player.load(notice) && setter.load(notice));
    // The setter changes a value the player read; the player then writes something else.
    ASSERT_TRUE(setter.set(SettingsSection::settings, "Datarate", "5000"));
    ASSERT_TRUE(player.set(SettingsSection::privateConfiguration, "Volume", "200"));
    EXPECT_EQ(fileSettings(profile.path)["Datarate"], "5000");
    // Having written, the player sees the other program's change too.
    EXPECT_EQ(player.get(SettingsSection::settings, "Datarate"), "5000");
    // Setting the value it already had is no change and puts back nothing.
    ASSERT_TRUE(player.set(SettingsSection::settings, "Datarate", "5000"));
    EXPECT_EQ(fileSettings(profile.path)["Datarate"], "5000");
}

TEST(SettingsMerge, HeldWritesReachTheFileAsOneChangeOrNotAtAll) {
    Profile profile;
    {
        SettingsStore listing(profile.path);
        listing.holdWrites(true);
        ASSERT_TRUE(listing.set(SettingsSection::settings, "A", "1"));
    }
    EXPECT_FALSE(fs::exists(profile.path)) << "a held change that is never flushed is never written";

    SettingsStore store(profile.path);
    store.holdWrites(true);
    ASSERT_TRUE(store.set(SettingsSection::settings, "A", "1"));
    ASSERT_TRUE(store.set(SettingsSection::settings, "B", "2"));
    EXPECT_FALSE(fs::exists(profile.path));
    ASSERT_TRUE(store.flush());
    SettingsStore::Values written = fileSettings(profile.path);
    EXPECT_EQ(written["A"], "1");
    EXPECT_EQ(written["B"], "2");
}

TEST(SettingsMerge, AHalfWrittenFileOfAKilledWriterDoesNotLast) {
    Profile profile;
    std::ofstream(profile.path + ".writing") << "[settings]\nHalf=wri";
    SettingsStore store(profile.path);
    ASSERT_TRUE(store.set(SettingsSection::settings, "A", "1"));
    std::vector<std::string> files;
    for (const auto &entry : fs::directory_iterator(profile.folder.profile))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"settings.txt"});
    EXPECT_EQ(fileSettings(profile.path), (SettingsStore::Values{{"A", "1"}}));
}

TEST(SettingsMerge, AFailedWriteKeepsTheChangeForTheNextWrite) {
    Profile profile;
    SettingsStore store(profile.path);
    fs::create_directory(profile.path + ".writing"); // the writer's file name is taken: writes fail
    EXPECT_FALSE(store.set(SettingsSection::settings, "A", "1"));
    fs::remove(profile.path + ".writing");
    ASSERT_TRUE(store.set(SettingsSection::settings, "B", "2"));
    EXPECT_EQ(fileSettings(profile.path), (SettingsStore::Values{{"A", "1"}, {"B", "2"}}));
}

class Environment {
  public:
    void set(const char *name, const char *value) {
        saved.emplace_back(name,
                           std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST(ProfileFolder, ARelativeConfigHomeIsIgnored) {
    struct Case {
        const char *configHome, *expected;
    };
    for (const Case &c :
         {Case{"/etc/xdg-home", "/etc/xdg-home/studio"}, Case{"relative/config", "/home/u/.config/studio"},
          Case{"./config", "/home/u/.config/studio"}, Case{"", "/home/u/.config/studio"}}) {
        Environment environment;
        environment.set("STUDIO_PROFILE", nullptr);
        environment.set("HOME", "/home/u");
        environment.set("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(profileFolder(""), c.expected) << c.configHome;
    }
}

} // namespace
} // namespace host
