// A ConverterMidi over the virtual MIDI ports, in a fresh folder with its own MIDI log, input feed
// and message-box log, with the settings kept by the shared fake host.
#pragma once

#include "klavex/playback/convertermidi/converter_midi.h"
#include "klavex/playback/encoder/frame_encoder.h"
#include "tests/runtime/test_host.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Bytes as upper-case hex, separated by spaces ("B0 7B 00").
std::string hexOf(const uint8_t *bytes, size_t length);

class ConverterMidiTest : public ::testing::Test {
  protected:
    static constexpr const char *OUTPUT_NAME = "Test Synth";
    static constexpr const char *INPUT_NAME = "Test Keys";

    void SetUp() override;
    void TearDown() override;

    // Opens the output (and the input with withInput) without any of openMidi's messages.
    void openDevices(bool withInput = false);

    // Messages that reached the output, each as upper-case hex bytes ("B0 7B 00"); optionally
    // forgotten afterwards.
    std::vector<std::string> sent() const;
    void forgetSent();

    // Appends lines of hex bytes to the input feed.
    void feed(const std::string &lines);

    // Message boxes shown, each as "<caption>\t<text>".
    std::vector<std::string> boxes() const;

    // A list's messages: short ones as three hex bytes, system-exclusive ones as all their bytes.
    static std::vector<std::string> texts(const MidiOutList &list);

    support::TemporaryFolder temporary{"convertermidi"};
    std::filesystem::path folder = temporary.folder();
    TestHost host;
    FrameEncoder songEncoder;
    FrameEncoder liveEncoder;
    std::unique_ptr<ConverterMidi> midi;
    std::vector<int> pauses;
};
