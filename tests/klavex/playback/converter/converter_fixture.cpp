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

namespace {

std::string textOf(const char *text) {
    return text != nullptr ? text : "";
}

int32_t copyText(const std::string &value, char *buffer, int32_t size) {
    if (buffer == nullptr || size <= 0)
        return 0;
    size_t length = std::min(value.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, value.data(), length);
    buffer[length] = 0;
    return static_cast<int32_t>(length);
}

std::string guidText(const GUID &guid) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X", guid.Data1, guid.Data2, guid.Data3,
                  guid.Data4[0], guid.Data4[1]);
    return text;
}

int recordBox(const char *text, const char *caption, unsigned flags, void *context) {
    static_cast<std::vector<ShownBox> *>(context)->push_back({textOf(text), textOf(caption), flags});
    return platform::defaultMessageBoxAnswer(flags);
}

std::vector<std::string> lines(const std::string &path) {
    std::vector<std::string> result;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

const char *const ENVIRONMENT[] = {"STUDIO_MIDI",
                                   "STUDIO_MIDI_OUTS",
                                   "STUDIO_MIDI_INS",
                                   "STUDIO_MIDI_LOG",
                                   "STUDIO_MIDI_FEED",
                                   "STUDIO_PIANOCORDER_DEVICE",
                                   "STUDIO_PIANOCORDER_RATE_LOG",
                                   "STUDIO_MESSAGEBOX_LOG"};

} // namespace

int HostItem::dispatch(int message, void *result, void **arguments, int argumentCount) {
    std::string name = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
    if (message == CfgItemCode::getData) {
        auto found = values.find(name);
        if (found == values.end()) {
            dispatchResult<int32_t>(result, -1);
            return 1;
        }
        dispatchResult<int32_t>(result,
                                copyText(found->second, dispatchArgument<char *>(arguments, argumentCount, 1),
                                         dispatchArgument<int32_t>(arguments, argumentCount, 2)));
        return 1;
    }
    if (message == CfgItemCode::setData) {
        values[name] = textOf(dispatchArgument<const char *>(arguments, argumentCount, 1));
        setDataCalls++;
        dispatchResult<int32_t>(result, 1);
        return 1;
    }
    return 0;
}

int FakeCore::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case CoreCode::isValidToken:
        dispatchResult<int32_t>(result, 1);
        return 1;
    case CoreCode::getCurrentPlaystring:
        dispatchResult<const char *>(result, playstring.c_str());
        return 1;
    case CoreCode::userButton:
        buttons.push_back(dispatchArgument<int32_t>(arguments, argumentCount, 1));
        return 1;
    case CoreCode::seek:
        seeks.push_back(dispatchArgument<int32_t>(arguments, argumentCount, 1));
        dispatchResult<int32_t>(result, 1);
        return 1;
    case CoreCode::getVolume:
        dispatchResult<int32_t>(result, volume);
        return 1;
    case CoreCode::setVolume:
        volumesSet.push_back(dispatchArgument<int32_t>(arguments, argumentCount, 1));
        return 1;
    default:
        return 0;
    }
}

int FakeCoreFactory::dispatch(int message, void *result, void **, int) {
    if (message == ServiceFactoryCode::getInterface) {
        dispatchResult<Dispatchable *>(result, &core);
        return 1;
    }
    if (message == ServiceFactoryCode::getServiceType) {
        dispatchResult<int32_t>(result, ServiceType::cadm);
        return 1;
    }
    return 0;
}

ConverterHost::ConverterHost() {
    item(HOST_OUTPUT_CFGITEM_GUID)->values["Output"] = "DirectSound";
}

HostItem *ConverterHost::item(const GUID &guid, bool create) {
    auto found = items.find(guidText(guid));
    if (found != items.end())
        return found->second.get();
    if (!create)
        return nullptr;
    return (items[guidText(guid)] = std::make_unique<HostItem>()).get();
}

int ConverterHost::dispatch(int message, void *result, void **arguments, int argumentCount) {
    auto text = [&](int index) {
        return textOf(dispatchArgument<const char *>(arguments, argumentCount, index));
    };
    switch (message) {
    case HostApiCode::storeSettingText:
        settings[text(0)] = text(1);
        return 1;
    case HostApiCode::readSettingText: {
        auto found = settings.find(text(0));
        dispatchResult<int32_t>(result, copyText(found != settings.end() ? found->second : text(3),
                                                 dispatchArgument<char *>(arguments, argumentCount, 1),
                                                 dispatchArgument<int32_t>(arguments, argumentCount, 2)));
        return 1;
    }
    case HostApiCode::settingTextLength: {
        auto found = settings.find(text(0));
        dispatchResult<int32_t>(result,
                                found != settings.end() ? static_cast<int32_t>(found->second.size()) : -1);
        return 1;
    }
    case HostApiCode::getMetaData: {
        auto found = metadata.find({text(0), text(1)});
        void *buffer = dispatchArgument<void *>(arguments, argumentCount, 2);
        if (found == metadata.end() || buffer == nullptr ||
            dispatchArgument<int32_t>(arguments, argumentCount, 3) < 4) {
            dispatchResult<int32_t>(result, 0);
            return 1;
        }
        std::memcpy(buffer, &found->second, 4);
        dispatchResult<int32_t>(result, 1);
        return 1;
    }
    case HostApiCode::setMetaData: {
        const void *data = dispatchArgument<const void *>(arguments, argumentCount, 2);
        int32_t value = 0;
        if (data != nullptr)
            std::memcpy(&value, data, 4);
        metadata[{text(0), text(1)}] = value;
        metadataWrites.push_back({text(1), value});
        return 1;
    }
    case HostApiCode::getCfgItemByGuid: {
        HostItem *found = item(dispatchArgument<GUID>(arguments, argumentCount, 0), false);
        dispatchResult<Dispatchable *>(result, found);
        return 1;
    }
    case HostApiCode::enumService: {
        bool core = dispatchArgument<int32_t>(arguments, argumentCount, 0) == ServiceType::cadm &&
                    dispatchArgument<int32_t>(arguments, argumentCount, 1) == 0;
        dispatchResult<Dispatchable *>(result, core ? &coreFactory : nullptr);
        return 1;
    }
    case HostApiCode::claimService:
    case HostApiCode::lockService:
        return 1;
    case HostApiCode::releaseService:
        dispatchResult<int32_t>(result, 1);
        return 1;
    default:
        return 0;
    }
}

int FakeTrackInfo::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case 390:
        lengthMs = dispatchArgument<int32_t>(arguments, argumentCount, 0);
        return 1;
    case 100:
        dispatchResult<const char *>(result, path.c_str());
        return 1;
    case 300:
        dispatchResult<const char *>(result, title.c_str());
        return 1;
    case 220:
        dispatchResult<const char *>(result, "");
        return 1;
    default:
        return 0;
    }
}

int RecordingChunks::dispatch(int message, void *result, void **arguments, int argumentCount) {
    (void)result;
    if (message != 10)
        return 0;
    RecordedBlock block;
    block.type = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
    const auto *data = dispatchArgument<const int16_t *>(arguments, argumentCount, 1);
    int32_t size = dispatchArgument<int32_t>(arguments, argumentCount, 2);
    if (data != nullptr && size > 0)
        block.samples.assign(data, data + size / 2);
    Dispatchable *info = dispatchArgument<Dispatchable *>(arguments, argumentCount, 3);
    block.rate = dispatchCall<int32_t>(info, 20, 0, "srate");
    block.bits = dispatchCall<int32_t>(info, 20, 0, "bps");
    block.channels = dispatchCall<int32_t>(info, 20, 0, "nch");
    blocks.push_back(std::move(block));
    return 1;
}

Bytes pianocorderSong(const std::vector<PianocorderFrame> &frames, uint16_t dataRate, uint8_t rollType,
                      uint32_t declaredFrames) {
    Bytes bytes(32, 0);
    std::memcpy(bytes.data(), "PIANOCORDER", 11);
    uint32_t count = declaredFrames == UINT32_MAX ? static_cast<uint32_t>(frames.size()) : declaredFrames;
    bytes[11] = static_cast<uint8_t>(count >> 24);
    bytes[12] = static_cast<uint8_t>(count >> 16);
    bytes[13] = static_cast<uint8_t>(count >> 8);
    bytes[14] = static_cast<uint8_t>(count);
    bytes[15] = static_cast<uint8_t>(dataRate >> 8);
    bytes[16] = static_cast<uint8_t>(dataRate);
    bytes[19] = rollType;
    bytes[20] = 32; // no treble offset
    bytes[21] = 32; // no bass offset
    for (const PianocorderFrame &frame : frames)
        bytes.insert(bytes.end(), frame.bytes, frame.bytes + 16);
    return bytes;
}

std::vector<PianocorderFrame> numberedFrames(int count) {
    std::vector<PianocorderFrame> frames;
    for (int i = 0; i < count; i++) {
        PianocorderFrame frame = PianocorderFrame::blank();
        frame.bytes[2] = static_cast<uint8_t>((i + 1) >> 8);
        frame.bytes[3] = static_cast<uint8_t>(i + 1);
        frames.push_back(frame);
    }
    return frames;
}

int frameNumber(const PianocorderFrame &frame) {
    return ((frame.bytes[2] << 8) | frame.bytes[3]) - 1;
}

Bytes midiSong(const Bytes &trackEvents) {
    Bytes track = trackEvents;
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    uint32_t length = static_cast<uint32_t>(track.size());
    bytes.insert(bytes.end(), {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                               static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    bytes.insert(bytes.end(), track.begin(), track.end());
    return bytes;
}

void ConverterTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "converter-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    for (const char *name : ENVIRONMENT)
        ::unsetenv(name);
    ::setenv("STUDIO_MIDI", "virtual", 1);
    ::setenv("STUDIO_MIDI_OUTS", "Synth", 1);
    ::setenv("STUDIO_MIDI_LOG", path("midi.log").c_str(), 1);
    ::setenv("STUDIO_PIANOCORDER_DEVICE", path("device.bin").c_str(), 1);
    ::setenv("STUDIO_PIANOCORDER_RATE_LOG", path("rates.log").c_str(), 1);
    std::ofstream(path("device.bin")).close();
    platform::setMessageBoxHandler(recordBox, &boxes);
    api = &host;
    setSetting("MIDIOutDevName", "Synth");
    // The composed display would fill byte 1 of every frame; most tests look at the frames alone.
    setSetting("SuperscanMode", "0");
    liveTempoPercent = 100;
    liveVolumeOffset = 0;
    liveTransposeOffset = 0;
    clock.setWallSeconds(1767225600);
}

void ConverterTest::TearDown() {
    converter.reset();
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
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

SuperscanConsole &ConverterTest::startConsole() {
    console = std::make_unique<SuperscanConsole>();
    SuperscanConsole::instance.set(console.get());
    return *console;
}

std::string ConverterTest::write(const std::string &name, const Bytes &bytes) {
    std::ofstream out(path(name), std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path(name);
}

PianocorderConverter &ConverterTest::converterFor(const std::string &songPath) {
    converter.reset();
    converter = std::make_unique<PianocorderConverter>(clock);
    converter->midiHandling().setPause([](int) {});
    trackInfo.path = songPath;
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
    while (delivered < limit && call() == 1)
        delivered++;
    return delivered;
}

int32_t ConverterTest::coreEvent(int32_t event, int32_t param1) {
    Dispatchable *callback =
        dispatchCall<Dispatchable *>(converter.get(), ConverterCode::getCoreCallback, nullptr);
    return dispatchCall<int32_t>(callback, CoreCallbackCode::onCoreEvent, -7, event, param1, int32_t{0});
}

std::vector<PianocorderFrame> ConverterTest::deviceFrames() const {
    std::ifstream in(path("device.bin"), std::ios::binary);
    std::vector<PianocorderFrame> frames;
    PianocorderFrame frame;
    while (in.read(reinterpret_cast<char *>(frame.bytes), 16))
        frames.push_back(frame);
    return frames;
}

std::vector<std::string> ConverterTest::rateLog() const {
    return lines(path("rates.log"));
}

std::vector<std::string> ConverterTest::midiLog() const {
    return lines(path("midi.log"));
}
