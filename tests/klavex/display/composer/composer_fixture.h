// A composer on a fake clock (local time is UTC), with its own shared state and a seeded generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "klavex/display/composer/led_composer.h"
#include "platform/timer/clock.h"
#include "tests/klavex/display/composer/display_stream.h"

inline std::time_t utcTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return timegm(&time);
}

class ComposerFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("TZ", "UTC", 1);
        tzset();
    }

    ComposerFixture() {
        composer.seedRandom(20260310);
        composer.setErrorReporter([this](const char *text, const char *caption) {
            reported.push_back(std::string(caption) + ": " + text);
        });
    }

    const std::deque<uint8_t> &queue() { return composer.output().bytes(); }

    // Pulls bytes until the queue is empty (no idle content is composed while doing so).
    void drain() { composer.output().clear(); }

    void start(const std::string &title = "Maple Leaf Rag", const std::string &composerName = "Scott Joplin",
               const std::string &pianist = "John Smith", const std::string &roll = "", bool lyrics = false) {
        composer.startSong(title, composerName, pianist, roll, lyrics);
    }

    platform::FakeClock clock{0, utcTime(2026, 3, 10, 14, 0, 1)};
    LedSharedState shared;
    LedComposer composer{clock, shared};
    std::vector<std::string> reported;
};
