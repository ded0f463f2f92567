/*
 * Drives the power functions against the virtual serial port and compares three results: the words
 * sent, the two power flags and the message boxes. A test fills an X10Settings, calls a function
 * with the fixture's timing, then reads the words back through takeWords, which empties the line
 * log so the next call sees only newer commands. The flags are shared state that outlives a test,
 * so SetUp clears them. One test replaces the virtual port with a pseudo-terminal to make the
 * control lines fail after a successful open.
 */
#include "klavex/accessories/x10/x10_power.h"

#include "x10_line_log.h"
#include "x10_test_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

namespace {

// One entry of the message-box log: title, tab, text and newline. Two boxes are two such entries
// in a row.
const char PORT_BOX[] = "Error\tUnable to communicate with X-10 interface.\n";

class X10PowerTest : public X10Fixture {
  protected:
    void SetUp() override {
        X10Fixture::SetUp();
        x10PowerFlags().pianoPowerOn = false;
        x10PowerFlags().superscanPowerOn = false;
    }

    // The words sent since the last call, each checked for exact signalling.
    std::vector<int> takeWords() {
        // A missing log yields no commands, so an empty result means that nothing was signalled
        // since the last call.
        std::vector<int> words;
        for (const SentCommand &command : sentCommands(lineLog)) {
            EXPECT_EQ(command.problem, "");
            words.push_back(command.word);
        }
        // A complete command ends with both lines high, which is also what lineStates assumes at
        // the start of a log, so later commands can be read from a new file.
        std::filesystem::remove(lineLog);
        return words;
    }

    bool pianoOn() { return x10PowerFlags().pianoPowerOn; }
    bool superscanOn() { return x10PowerFlags().superscanPowerOn; }

    // Piano on C5 and superscan on C6, with only the piano enabled. The house code counts from 0,
    // so 2 is C. Tests that need the superscan set enableSuperscanX10 themselves.
    X10Settings pianoOnly() {
        X10Settings settings;
        settings.enableX10 = true;
        settings.houseCode = 2; // C
        settings.pianoUnitCode = " 5";
        settings.superscanUnitCode = " 6";
        return settings;
    }
};

TEST_F(X10PowerTest, ASongSwitchesThePianoOnOnceAndShutdownSwitchesItOff) {
    X10Settings settings = pianoOnly();
    powerOnForSong(settings, true, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{0x4040});
    EXPECT_TRUE(pianoOn());
    EXPECT_FALSE(superscanOn());
    // The transmitter's own waits come first; the 750 ms pause after switching on must be the last
    // one recorded.
    EXPECT_EQ(waits.back(), 750);

    // The next song finds the piano on already.
    waits.clear();
    powerOnForSong(settings, true, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{});
    EXPECT_TRUE(waits.empty());

    powerOffAll(settings, timing());
    // Off differs from on in one bit: 0x4040 for C5 becomes 0x4060.
    EXPECT_EQ(takeWords(), std::vector<int>{0x4060});
    EXPECT_FALSE(pianoOn());
    EXPECT_FALSE(std::filesystem::exists(boxLog));
}

// With a shared unit, one command has to update both flags; otherwise the second device would get
// a command of its own.
TEST_F(X10PowerTest, SameUnitForBothIsOneOnAndOneOffCommand) {
    X10Settings settings = pianoOnly();
    settings.enableSuperscanX10 = true;
    settings.superscanUnitCode = settings.pianoUnitCode;
    powerOnForSong(settings, true, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{0x4040});
    EXPECT_TRUE(pianoOn());
    EXPECT_TRUE(superscanOn());

    powerOffAll(settings, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{0x4060});
    EXPECT_FALSE(pianoOn());
    EXPECT_FALSE(superscanOn());
}

TEST_F(X10PowerTest, SeparateUnitsAreSwitchedOneAfterTheOther) {
    X10Settings settings = pianoOnly();
    settings.enableSuperscanX10 = true;
    powerOnForSong(settings, true, timing());
    EXPECT_EQ(takeWords(), (std::vector<int>{0x4040, 0x4050}));
    // Each on command has its own 750 ms pause, so two units give two of them.
    EXPECT_EQ(std::count(waits.begin(), waits.end(), 750), 2);
    EXPECT_TRUE(pianoOn());
    EXPECT_TRUE(superscanOn());

    powerOffAll(settings, timing());
    EXPECT_EQ(takeWords(), (std::vector<int>{0x4060, 0x4070}));
    EXPECT_FALSE(superscanOn());
}

TEST_F(X10PowerTest, TheSuperscanIsSwitchedOnlyForSongsThatFeedIt) {
    X10Settings settings = pianoOnly();
    settings.enableX10 = false;
    settings.enableSuperscanX10 = true;
    // The second argument tells whether the song feeds the superscan. With false, the enabled
    // superscan gets no command and its flag stays off.
    powerOnForSong(settings, false, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{});
    EXPECT_FALSE(superscanOn());
    powerOnForSong(settings, true, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{0x4050});
    EXPECT_TRUE(superscanOn());
    EXPECT_FALSE(pianoOn());
}

TEST_F(X10PowerTest, WithMidiOutputSongsSwitchNothingButTheKeysStillWork) {
    X10Settings settings = pianoOnly();
    settings.enableSuperscanX10 = true;
    settings.pianocorderMidiOut = true;
    powerOnForSong(settings, true, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{});
    EXPECT_FALSE(pianoOn());

    powerPianoOnNow(settings, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{0x4040});
    EXPECT_TRUE(pianoOn());
    // The keys switch again even when the flag says on.
    powerPianoOnNow(settings, timing());
    // takeWords removed the first command, so this 0x4040 is a second transmission.
    EXPECT_EQ(takeWords(), std::vector<int>{0x4040});
    powerSuperscanOnNow(settings, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{0x4050});
    EXPECT_TRUE(superscanOn());
}

TEST_F(X10PowerTest, DisabledUnitsAreNeverSwitched) {
    X10Settings settings = pianoOnly();
    settings.enableX10 = false;
    powerOnForSong(settings, true, timing());
    powerPianoOnNow(settings, timing());
    powerSuperscanOnNow(settings, timing());
    // Set by hand so that powerOffAll finds a piano marked as on; the disabled setting must still
    // keep it from sending.
    x10PowerFlags().pianoPowerOn = true;
    powerOffAll(settings, timing());
    EXPECT_EQ(takeWords(), std::vector<int>{});
    EXPECT_TRUE(waits.empty());
}

TEST_F(X10PowerTest, APortThatDoesNotOpenIsReportedAndChangesNoFlag) {
    X10Settings settings = pianoOnly();
    settings.enableSuperscanX10 = true;
    settings.portNumber = 20; // COM21 is beyond the ports the transmitter may use
    powerOnForSong(settings, true, timing());
    // The piano and the superscan each try to open the port, so one song gives two boxes.
    EXPECT_EQ(readWholeFile(boxLog), std::string(PORT_BOX).append(PORT_BOX));
    EXPECT_FALSE(pianoOn());
    EXPECT_FALSE(superscanOn());
    EXPECT_TRUE(waits.empty());

    std::filesystem::remove(boxLog);
    // Only the piano is marked as on, so the off call tries once and shows one box. The flag stays
    // set because nothing was switched.
    x10PowerFlags().pianoPowerOn = true;
    powerOffAll(settings, timing());
    EXPECT_EQ(readWholeFile(boxLog), PORT_BOX);
    EXPECT_TRUE(pianoOn());
    EXPECT_EQ(takeWords(), std::vector<int>{});
}

TEST_F(X10PowerTest, AnInvalidUnitOrHouseSendsNothingAndLeavesTheFlagOff) {
    // "abc" reads as unit 0, 17 is one above the last unit, and houses 16 and -1 lie just outside
    // 0 to 15. The first element spells out its pair type so that the others can be plain braces.
    for (auto [house, unit] : {std::pair{2, std::string("abc")}, {2, " 17"}, {16, " 5"}, {-1, " 5"}}) {
        X10Settings settings = pianoOnly();
        settings.houseCode = house;
        settings.pianoUnitCode = unit;
        powerOnForSong(settings, true, timing());
        EXPECT_EQ(takeWords(), std::vector<int>{}) << house << unit;
        EXPECT_FALSE(pianoOn()) << house << unit;
    }
    // A bad setting is passed over silently, unlike a port that does not open.
    EXPECT_FALSE(std::filesystem::exists(boxLog));
}

// A pseudo-terminal: a terminal device without modem lines, mapped as serial port COM3.
class PseudoTerminalPort {
  public:
    PseudoTerminalPort() {
        // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
        master = posix_openpt(O_RDWR | O_NOCTTY);
        // The other end can be opened only after grantpt and unlockpt. On failure the path stays
        // empty, which the test checks before going on.
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 && ptsname(master) != nullptr)
            path = ptsname(master);
        if (!path.empty())
            setenv("STUDIO_SERIAL_COM3", path.c_str(), 1);
    }
    // The master stays open for the object's lifetime because the terminal behind the path depends
    // on it.
    ~PseudoTerminalPort() {
        unsetenv("STUDIO_SERIAL_COM3");
        if (master >= 0)
            close(master);
    }
    int master = -1;
    std::string path;
};

TEST_F(X10PowerTest, APortWithoutModemLinesIsReportedOncePerSongAndChangesNoFlag) {
    // The fixture selects the virtual port; without this the mapping to the pseudo-terminal would
    // not be used.
    unsetenv("STUDIO_SERIAL");
    PseudoTerminalPort terminal;
    ASSERT_FALSE(terminal.path.empty());
    const std::string box =
        "Error\tUnable to set the control lines of the X-10 interface on COM3 (" + terminal.path + ").\n";
    X10Settings settings = pianoOnly();
    settings.enableSuperscanX10 = true;
    settings.portNumber = 2;
    // Two units are enabled, yet each song shows a single box, unlike a port that fails to open.
    // The flags stay off, so the second song reports again.
    for (int song = 1; song <= 2; song++) { // each song tries again
        SCOPED_TRACE(song);
        powerOnForSong(settings, true, timing());
        EXPECT_EQ(readWholeFile(boxLog), box);
        EXPECT_FALSE(pianoOn());
        EXPECT_FALSE(superscanOn());
        std::filesystem::remove(boxLog);
    }
    // The keys report it too; what the program did switch on stays on when the off command fails.
    powerPianoOnNow(settings, timing());
    EXPECT_EQ(readWholeFile(boxLog), box);
    EXPECT_FALSE(pianoOn());
    std::filesystem::remove(boxLog);
    x10PowerFlags().pianoPowerOn = true;
    x10PowerFlags().superscanPowerOn = true;
    powerOffAll(settings, timing());
    EXPECT_EQ(readWholeFile(boxLog), box);
    EXPECT_TRUE(pianoOn());
    EXPECT_TRUE(superscanOn());
}

// Leading spaces are skipped and text after the digits is ignored. Text without a number, or with
// one too large, gives 0, which is no valid unit.
TEST(X10Unit, IsTheIntegerValueOfTheText) {
    EXPECT_EQ(x10UnitOf(" 1"), 1);
    EXPECT_EQ(x10UnitOf("12"), 12);
    EXPECT_EQ(x10UnitOf(" 7 lamps"), 7);
    EXPECT_EQ(x10UnitOf(""), 0);
    EXPECT_EQ(x10UnitOf("unit"), 0);
    EXPECT_EQ(x10UnitOf("99999999999999999999"), 0);
}

} // namespace
