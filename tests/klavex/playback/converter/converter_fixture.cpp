// The converter tests' host, recorders and song builders.
#include "converter_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "klavex/settings/settings.h"
#include "platform/messagebox/message_box.h"
#include "runtime/dispatchcall.h"
#include "runtime/dispatchtext.h"
#include "tests/support/song_bytes.h"

namespace {

// context is the test's boxes list, handed over in SetUp. Answering with the default at once keeps
// a test from waiting for a user.
int recordBox(const char *text, const char *caption, unsigned flags, void *context) {
    static_cast<std::vector<ShownBox> *>(context)->push_back({textOf(text), textOf(caption), flags});
    return platform::defaultMessageBoxAnswer(flags);
}

// SetUp and TearDown both clear these. A variable that a test sets but that is not listed here
// would stay set for the tests after it.
const char *const ENVIRONMENT[] = {"STUDIO_MIDI",
                                   "STUDIO_MIDI_OUTS",
                                   "STUDIO_MIDI_INS",
                                   "STUDIO_MIDI_LOG",
                                   "STUDIO_MIDI_FEED",
                                   "STUDIO_PIANOCORDER_DEVICE",
                                   "STUDIO_PIANOCORDER_RATE_LOG",
                                   "STUDIO_MESSAGEBOX_LOG"};

} // namespace

ConverterHost::ConverterHost() {
    offerCore();
    core.everyTokenValid = true;
    item(HOST_OUTPUT_CFGITEM_GUID)->values["Output"] = "DirectSound";
}

Bytes pianocorderSong(const std::vector<PianocorderFrame> &frames, uint16_t dataRate, uint8_t rollType,
                      uint32_t declaredFrames) {
    Bytes frameBytes;
    for (const PianocorderFrame &frame : frames)
        frameBytes.insert(frameBytes.end(), frame.bytes, frame.bytes + 16);
    // UINT32_MAX asks for the real number of frames. Any other value is passed on as it is, so a
    // song can declare more or fewer frames than it holds.
    uint32_t count = declaredFrames == UINT32_MAX ? static_cast<uint32_t>(frames.size()) : declaredFrames;
    return support::pianocorderFile(frameBytes, count, dataRate, rollType);
}

std::vector<PianocorderFrame> numberedFrames(int count) {
    std::vector<PianocorderFrame> frames;
    for (int i = 0; i < count; i++) {
        PianocorderFrame frame = PianocorderFrame::blank();
        // The index is stored plus one, so that frame 0 differs from a blank frame. Index 255 is
        // stored as 256, bytes 1 and 0; the two bytes hold indexes up to 65534.
        frame.bytes[2] = static_cast<uint8_t>((i + 1) >> 8);
        frame.bytes[3] = static_cast<uint8_t>(i + 1);
        frames.push_back(frame);
    }
    return frames;
}

// Undoes the plus one of numberedFrames. Two zero bytes give -1, an index that no numbered frame
// has.
int frameNumber(const PianocorderFrame &frame) {
    return ((frame.bytes[2] << 8) | frame.bytes[3]) - 1;
}

Bytes midiSong(const Bytes &trackEvents) {
    return support::midiSong(trackEvents);
}

void ConverterTest::SetUp() {
    for (const char *name : ENVIRONMENT)
        ::unsetenv(name);
    ::setenv("STUDIO_MIDI", "virtual", 1);
    ::setenv("STUDIO_MIDI_OUTS", "Synth", 1);
    ::setenv("STUDIO_MIDI_LOG", path("midi.log").c_str(), 1);
    ::setenv("STUDIO_PIANOCORDER_DEVICE", path("device.bin").c_str(), 1);
    ::setenv("STUDIO_PIANOCORDER_RATE_LOG", path("rates.log").c_str(), 1);
    // Leaves an empty device file, so deviceFrames starts from nothing.
    std::ofstream(path("device.bin")).close();
    platform::setMessageBoxHandler(recordBox, &boxes);
    api = &host;
    setSetting("MIDIOutDevName", "Synth");
    // The composed display would fill byte 1 of every frame; most tests look at the frames alone.
    setSetting("SuperscanMode", "0");
    // These live values outlast a test, and opening a song can change them too, so each test
    // starts from the neutral ones.
    liveTempoPercent = 100;
    liveVolumeOffset = 0;
    liveTransposeOffset = 0;
    clock.setWallSeconds(1767225600);
}

void ConverterTest::TearDown() {
    // The converter goes first: closing it still writes settings through the host, resets the
    // console and clears the roll view, so all of these must be there.
    converter.reset();
    // The link is withdrawn before the console is destroyed, so that it never points to a console
    // that is gone.
    SuperscanConsole::instance.clearAndWait();
    console.reset();
    currentRollView.clearAndWait();
    currentControlWindow.clearAndWait();
    remoteInfoRequest = false;
    remoteUserTextRequest = false;
    platform::setMessageBoxHandler(nullptr, nullptr);
    api = nullptr;
    for (const char *name : ENVIRONMENT)
        ::unsetenv(name);
}

SuperscanConsole &ConverterTest::startConsole() {
    console = std::make_unique<SuperscanConsole>();
    SuperscanConsole::instance.set(console.get());
    return *console;
}

std::string ConverterTest::write(const std::string &name, const Bytes &bytes) {
    return temporary.write(name, bytes);
}

PianocorderConverter &ConverterTest::converterFor(const std::string &songPath) {
    // Closes the former song before the next converter is made. The assignment alone would build
    // the new one while the old one still existed.
    converter.reset();
    converter = std::make_unique<PianocorderConverter>(clock);
    // Replaces the pauses in MIDI handling with nothing, so tests do not wait in real time.
    converter->midiHandling().setPause([](int) {});
    trackInfo.path = songPath;
    // The core names the song with a "file:" prefix, while the track info has the bare path.
    host.core.playstring = "file:" + songPath;
    return *converter;
}

int32_t ConverterTest::call() {
    return dispatchCall<int32_t>(converter.get(), ConverterCode::processData, -1,
                                 static_cast<Dispatchable *>(&trackInfo),
                                 static_cast<Dispatchable *>(&chunks), static_cast<int32_t *>(nullptr));
}

int ConverterTest::playToEnd(int limit) {
    int delivered = 0;
    // The limit is tested first, so no call is made beyond it. The call that ends the song is not
    // counted; a result equal to limit means the end was not seen.
    while (delivered < limit && call() == 1)
        delivered++;
    return delivered;
}

int32_t ConverterTest::coreEvent(int32_t event, int32_t param1) {
    // Core events go to a callback object separate from the converter. A seek is event 900 with
    // milliseconds in param1, answered 0 when taken and 1 when refused.
    Dispatchable *callback =
        dispatchCall<Dispatchable *>(converter.get(), ConverterCode::getCoreCallback, nullptr);
    return dispatchCall<int32_t>(callback, CoreCallbackCode::onCoreEvent, -7, event, param1, int32_t{0});
}

std::vector<PianocorderFrame> ConverterTest::deviceFrames() const {
    std::ifstream in(path("device.bin"), std::ios::binary);
    std::vector<PianocorderFrame> frames;
    PianocorderFrame frame;
    // Reads the whole file afresh each time. A rest shorter than 16 bytes fails the read and is
    // dropped: 40 bytes give two frames.
    while (in.read(reinterpret_cast<char *>(frame.bytes), 16))
        frames.push_back(frame);
    return frames;
}

// The log runs on over all converters of a test; a test that wants only the later lines empties
// the file in between.
std::vector<std::string> ConverterTest::rateLog() const {
    return support::readLines(path("rates.log"));
}

std::vector<std::string> ConverterTest::midiLog() const {
    return support::readLines(path("midi.log"));
}
