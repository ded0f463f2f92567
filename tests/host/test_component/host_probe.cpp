// The probe: one call or a few for every group of host messages, each answer logged.
#include "tests/host/test_component/test_component.h"

#include "runtime/corehandle.h"
#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Calls the host's service, configuration, data, file and window functions from inside the
// component and logs the answers as key=value lines through logLine. runHostProbe runs the groups
// in a fixed order and writes probe=done last, so a log without that line comes from a probe that
// did not finish. Within a group, later calls often depend on earlier ones, such as reading a
// setting just stored or removing a file just moved. Services are claimed before use and released
// in the same group. Names that may be null pass through text, because a std::string cannot be
// built from a null pointer.
std::string text(const char *value) {
    return value != nullptr ? value : "(null)";
}

// Without STUDIO_TEST_WORK_DIR the path is relative to the current directory, so lines.txt becomes
// ./lines.txt.
std::string workFile(const char *name) {
    const char *folder = std::getenv("STUDIO_TEST_WORK_DIR");
    return std::string(folder != nullptr ? folder : ".") + "/" + name;
}

// Three services go through the same steps: find the factory, ask it for an object with message
// 300, claim the object, use it and release it.
void probeServices() {
    Dispatchable *coreFactory = api->enumService(ServiceType::cadm, 0);
    logLine("cadm_factory", coreFactory != nullptr ? "found" : "missing");
    logLine("cadm_second", api->enumService(ServiceType::cadm, 1) != nullptr ? "found" : "missing");
    Dispatchable *core = dispatchCall<Dispatchable *>(coreFactory, 300, nullptr);
    api->claimService(core);
    // The cast passes the argument as a const char pointer; a bare nullptr would have the type
    // std::nullptr_t.
    int32_t token = dispatchCall<int32_t>(core, CoreCode::newToken, 0, static_cast<const char *>(nullptr));
    logLine("token_valid", std::to_string(dispatchCall<int32_t>(core, CoreCode::isValidToken, 0, token)));
    // The token variable keeps its value after the free, so the next calls log how the core
    // answers for a token that was given back.
    dispatchSend(core, CoreCode::freeToken, token);
    logLine("token_valid_after_free",
            std::to_string(dispatchCall<int32_t>(core, CoreCode::isValidToken, 0, token)));
    logLine("status", std::to_string(dispatchCall<int32_t>(core, CoreCode::getStatus, -1, token)));
    // The filter is two strings in a row, each with its own terminator. Stepping strlen + 1 past
    // the start reaches the second, so "A\0B\0" is logged as A|B.
    const char *filter = dispatchCall<const char *>(core, CoreCode::getExtensionFilter, nullptr, token);
    logLine("filter",
            filter != nullptr ? std::string(filter) + "|" + (filter + std::strlen(filter) + 1) : "(null)");
    dispatchSend(core, CoreCode::setVolume, int32_t{0}, int32_t{128});
    logLine("volume", std::to_string(dispatchCall<int32_t>(core, CoreCode::getVolume, -1, int32_t{0})));
    logLine("release", std::to_string(api->releaseService(core)));
    // The address of a local integer was never claimed as a service, so this logs the answer for
    // an unknown pointer.
    logLine("release_unknown", std::to_string(api->releaseService(reinterpret_cast<Dispatchable *>(&token))));

    Dispatchable *playlists = api->getServiceByGuid(HOST_PLAYLISTS_SERVICE_GUID);
    Dispatchable *directory = dispatchCall<Dispatchable *>(playlists, 300, nullptr);
    api->claimService(directory);
    logLine("playlists", std::to_string(dispatchCall<int32_t>(directory, 201, -1, int32_t{0})));
    api->releaseService(directory);
    logLine("no_such_guid", api->getServiceByGuid(ALL_GUID) == nullptr ? "null" : "found");

    Dispatchable *textFactory = api->enumService(ServiceType::utf8, 0);
    Dispatchable *converter = dispatchCall<Dispatchable *>(textFactory, 300, nullptr);
    api->claimService(converter);
    const char *word = "\xC3\xA9t\xC3\xA9"; // "été"
    // The length counts bytes, not characters: the three letters take 2 + 1 + 2 = 5 bytes in
    // UTF-8.
    int32_t length = static_cast<int32_t>(std::strlen(word));
    logLine("utf16_supported", std::to_string(dispatchCall<int32_t>(converter, 0, 0, Encoding::utf16)));
    logLine("unknown_encoding", std::to_string(dispatchCall<int32_t>(converter, 0, 0, fourcc("ebcd"))));
    // The first call passes only the text and logs the size it gets back; the second passes the
    // same text with a buffer and its capacity.
    int32_t needed = dispatchCall<int32_t>(converter, 2, -1, Encoding::utf16, word, length);
    logLine("utf16_size", std::to_string(needed));
    char buffer[32] = {};
    int32_t converted = dispatchCall<int32_t>(converter, 1, -1, Encoding::utf16, word, length,
                                              static_cast<char *>(buffer), int32_t{sizeof buffer});
    std::string hex;
    // A negative result skips the loop and logs an empty value, and the bound of 32 keeps the loop
    // inside the buffer. Bytes are logged in memory order, so the byte order shows: the first
    // letter, U+00E9, reads E900 in little-endian form.
    for (int32_t i = 0; i < converted && i < 32; i++) {
        char two[4];
        // Where char is signed, a byte such as E9 without the cast would print as FFFFFFE9, and
        // the four-byte array would keep only FFF.
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(buffer[i]));
        hex += two;
    }
    logLine("utf16", hex);
    api->releaseService(converter);
}

void probeConfiguration() {
    Dispatchable *playlist = api->getCfgItemByGuid(HOST_PLAYLIST_CFGITEM_GUID);
    logLine("playlist_item", text(dispatchCall<const char *>(playlist, CfgItemCode::getName, nullptr)));
    char value[64] = {};
    dispatchCall<int32_t>(playlist, CfgItemCode::getData, -1, "Shuffle", static_cast<char *>(value),
                          int32_t{64});
    logLine("shuffle", value);
    logLine("set_enqueue", std::to_string(dispatchCall<int32_t>(playlist, CfgItemCode::setData, 0,
                                                                "Enqueue as default action", "1")));
    logLine("set_missing",
            std::to_string(dispatchCall<int32_t>(playlist, CfgItemCode::setData, 0, "Nope", "1")));
    Dispatchable *output = api->getCfgItemByGuid(HOST_OUTPUT_CFGITEM_GUID);
    dispatchCall<int32_t>(output, CfgItemCode::getData, -1, "Output", static_cast<char *>(value),
                          int32_t{64});
    logLine("output", value);
    // All four names are logged under one key, so only their order in the log tells them apart.
    for (GUID guid : {HOST_FADING_CFGITEM_GUID, HOST_CROSSFADE_CFGITEM_GUID,
                      HOST_CROSSFADE_TIMING_CFGITEM_GUID, HOST_TOOLTIPS_CFGITEM_GUID})
        logLine("host_item",
                text(dispatchCall<const char *>(api->getCfgItemByGuid(guid), CfgItemCode::getName, nullptr)));

    api->storeSettingText("ProbeText", "stored text");
    logLine("setting_length", std::to_string(api->settingTextLength("ProbeText")));
    logLine("unset_length", std::to_string(api->settingTextLength("ProbeNever")));
    // The stored text has 11 characters, while seven bytes hold six and a terminator. A host that
    // cuts the text to fit therefore leaves "stored".
    char small[7] = {};
    // The buffer's characters are read only when the last + runs, after the call has filled it, so
    // number and text belong to the same answer.
    logLine("read_cut",
            std::to_string(api->readSettingText("ProbeText", small, sizeof small, "x")) + ":" + small);
    logLine("read_default",
            std::to_string(api->readSettingText("ProbeNever", value, 64, "fallback")) + ":" + value);
    api->setPrivateString("Recent directories/SaveFile/probe", "/tmp/probe");
    api->getPrivateString("Recent directories/SaveFile/probe", value, 64, "");
    logLine("private", value);
    // ProbeText was stored above as an ordinary setting. Asking for it as a private string, with
    // "none" as the default, shows whether the two stores are kept apart.
    api->getPrivateString("ProbeText", value, 64, "none");
    logLine("private_apart", value);
}

void probeData() {
    logLine("xml_good", std::to_string(api->loadXmlFile("zocs/xml/hosttest/good.xml")));
    logLine("xml_bad", std::to_string(api->loadXmlFile("zocs/xml/hosttest/bad.xml")));
    logLine("xml_missing", std::to_string(api->loadXmlFile("zocs/xml/hosttest/none.xml")));
    api->registerPrefsPage("studio.preferences.hosttest", "Host test", ALL_GUID, INVALID_GUID);

    int32_t tempo = 87;
    api->setMetaData("file:/songs/probe.sine", "TempoPercent", &tempo, 4, 2);
    // Starting from 0 keeps a call that writes nothing from looking like the stored 87.
    int32_t read = 0;
    int32_t found = api->getMetaData("file:/songs/probe.sine", "TempoPercent", &read, 4, 2);
    logLine("meta_found", std::to_string(found) + ":" + std::to_string(read));
    // The same key under another song's path shows whether the data is kept per song.
    logLine("meta_missing",
            std::to_string(api->getMetaData("file:/songs/other.sine", "TempoPercent", &read, 4, 2)));

    void *memory = api->sysMalloc(64);
    logLine("malloc", memory != nullptr ? "block" : "null");
    api->sysFree(memory);
    const char *hello = "Recurse subdirectories";
    // The pointers are compared, not the characters, so "yes" means the very same string came back
    // and not an equal copy.
    logLine("translate_same", api->translateText(hello) == hello ? "yes" : "no");
}

// Needs lines.txt in the work folder beforehand. The steps build on each other: the file is read,
// closed, moved to moved.txt and then removed, so a second run needs a new lines.txt.
void probeFiles() {
    void *file = api->fileOpen(workFile("lines.txt").c_str(), "rb");
    char buffer[64] = {};
    int32_t read = api->fileRead(buffer, 5, file);
    // A negative count is treated as 0, since converted to size_t it would become a huge length.
    logLine("file_read",
            std::to_string(read) + ":" + std::string(buffer, static_cast<size_t>(read > 0 ? read : 0)));
    logLine("file_close", std::to_string(api->fileClose(file)));
    logLine("file_open_missing",
            api->fileOpen(workFile("absent.txt").c_str(), "rb") == nullptr ? "null" : "handle");
    logLine("file_move",
            std::to_string(api->fileMove(workFile("lines.txt").c_str(), workFile("moved.txt").c_str())));
    logLine("file_remove", std::to_string(api->fileRemove(workFile("moved.txt").c_str())));
    // The same path is removed twice to log the answer for a file that is already gone.
    logLine("file_remove_again", std::to_string(api->fileRemove(workFile("moved.txt").c_str())));
}

void probeUserInterface() {
    Dispatchable *window = api->getMainWindow();
    logLine("main_window", window != nullptr ? "object" : "null");
    // Buttons are bits (1 OK, 2 Cancel, 4 Yes, 8 No); the answer is the bit of the button pressed.
    logLine("box",
            std::to_string(api->messageBox("Probe text\r\nsecond line", "Probe caption", 12, 0, window)));
    // 3 is 1 + 2, so this box offers OK and Cancel, where the 12 above is 4 + 8 for Yes and No.
    logLine("box_confirm", std::to_string(api->messageBox("Go ahead?", "Confirm", 3, 0, window)));
    logLine("box_error", std::to_string(api->messageBox("It failed.", "Error", 1, 0, window)));
    logLine("modal", std::to_string(dispatchSend(api, HostApiCode::enterModalDialog, int32_t{-1})) +
                         std::to_string(dispatchSend(api, HostApiCode::leaveModalDialog, int32_t{-1})));
    int32_t entry = api->registerWindowEntryByGroup("hosttest.group", "Grouped", "", 0);
    // Only the sign of the handle is logged, which keeps the log independent of its actual number.
    logLine("window_entry", entry > 0 ? "handle" : "none");
    api->deregisterWindowEntry(entry);
    HostPoint point{1, 2};
    logLine("window_at_point", std::to_string(dispatchSend(api, HostApiCode::windowAtPoint, &point)));
    logLine("tooltip", std::to_string(dispatchSend(api, HostApiCode::beginTooltip, int32_t{0})));
}

} // namespace

// Called from the test client's onCreate when STUDIO_TEST_PROBE starts with 1.
void runHostProbe() {
    probeServices();
    probeConfiguration();
    probeData();
    probeFiles();
    probeUserInterface();
    logLine("probe", "done");
}
