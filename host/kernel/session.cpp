// A run of the host: stores, host services, components, then the command the user gave.
#include "host/kernel/session.h"

#include "host/api/cfg_registry.h"
#include "host/api/file_types.h"
#include "host/api/host_api.h"
#include "host/api/host_cfg_item.h"
#include "host/api/host_service_factory.h"
#include "host/api/playlist_service.h"
#include "host/api/service_registry.h"
#include "host/api/text_pool.h"
#include "host/api/text_service.h"
#include "host/api/xml_files.h"
#include "host/cli/command_line.h"
#include "host/cli/console.h"
#include "host/cli/convert_command.h"
#include "host/cli/decode_command.h"
#include "host/cli/progress_bar.h"
#include "host/cli/settings_commands.h"
#include "host/cli/terminal_message_box.h"
#include "host/kernel/component_loader.h"
#include "host/kernel/interrupt.h"
#include "host/playback/audio_sink.h"
#include "host/playback/playback_core.h"
#include "host/playback/playlist.h"
#include "host/playback/playlist_builder.h"
#include "host/playback/track_info.h"
#include "host/store/metadata_store.h"
#include "host/store/profile.h"
#include "host/store/settings_store.h"
#include "runtime/host_codes.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace host {

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_INTERRUPTED = 130;

std::string lengthText(int ms) {
    if (ms < 0)
        return "(unknown)";
    char text[48];
    int seconds = ms / 1000;
    std::snprintf(text, sizeof text, "%d:%02d (%d ms)", seconds / 60, seconds % 60, ms);
    return text;
}

std::string orUnknown(const std::string &text) {
    return text.empty() ? "(unknown)" : text;
}

// The host's objects for one run, in the order they must be built (and the reverse of teardown).
struct Host {
    Console &console;
    SettingsStore settings;
    MetadataStore metadata;
    ServiceRegistry services;
    CfgRegistry cfgItems;
    XmlFiles xmlFiles;
    FileTypes fileTypes;
    TextPool texts;
    std::vector<std::unique_ptr<HostCfgItem>> hostItems;
    Playlist playlist;
    std::unique_ptr<PlaybackCore> core;
    std::unique_ptr<PlaylistService> playlistService;
    TextService textService;
    std::vector<std::unique_ptr<HostServiceFactory>> factories;
    std::unique_ptr<HostApiObject> api;

    HostCfgItem *hostItem(const GUID &guid) const {
        for (const auto &item : hostItems)
            if (item->guid() == guid)
                return item.get();
        return nullptr;
    }

    Host(Console &console, const std::string &profile, const std::string &dataFolder)
        : console(console), settings(profile + "/settings.txt"), xmlFiles(dataFolder) {
        hostItems = makeHostCfgItems(settings);
        for (auto &item : hostItems)
            cfgItems.addHostItem(item.get());
        core = std::make_unique<PlaybackCore>(PlaybackCore::Parts{
            services, playlist, fileTypes, texts, settings, console, hostItem(HOST_PLAYLIST_CFGITEM_GUID)});
        playlistService = std::make_unique<PlaylistService>(playlist, texts);
        factories.push_back(std::make_unique<HostServiceFactory>(ServiceType::cadm, "Playback core",
                                                                 INVALID_GUID, core.get(), services));
        factories.push_back(std::make_unique<HostServiceFactory>(ServiceType::utf8, "Text conversion",
                                                                 INVALID_GUID, &textService, services));
        factories.push_back(std::make_unique<HostServiceFactory>(
            ServiceType::none, "Playlists", HOST_PLAYLISTS_SERVICE_GUID, playlistService.get(), services));
        for (auto &factory : factories)
            services.registerFactory(factory.get());
        api = std::make_unique<HostApiObject>(HostApiObject::Parts{
            services, cfgItems, settings, metadata, xmlFiles, fileTypes, texts, console, dataFolder});
    }
};

int play(Host &host, const Options &options) {
    std::string output = options.output;
    if (output.empty())
        output = host.hostItem(HOST_OUTPUT_CFGITEM_GUID)->value("Output");
    std::string error;
    std::unique_ptr<AudioSink> sink = makeAudioSink(output, options.realtime, error);
    if (sink == nullptr) {
        host.console.error(error);
        return EXIT_USAGE;
    }
    BuiltPlaylist built = buildPlaylist(options.inputs, host.fileTypes);
    int exitCode = EXIT_OK;
    for (const std::string &problem : built.problems) {
        host.console.error(problem);
        exitCode = EXIT_FAILED;
    }
    if (built.entries.empty())
        return EXIT_FAILED;
    for (const std::string &entry : built.entries)
        host.playlist.add(entry);
    bool progressShown = sink->showsProgress() && isatty(STDERR_FILENO) && !options.quiet;
    ProgressBar progress(host.console, progressShown);
    InterruptGuard interrupts;
    PlaybackCore::Outcome outcome = host.core->play(*sink, progress);
    if (outcome.failed > 0 || outcome.sinkFailed)
        exitCode = EXIT_FAILED;
    if (interrupted()) {
        host.console.note("Interrupted; playback was stopped.");
        exitCode = EXIT_INTERRUPTED;
    }
    // Inputs that never reached the playlist (missing files, empty folders) count as not played.
    host.console.detail("Played " + std::to_string(outcome.played) + " song(s), " +
                        std::to_string(outcome.failed + static_cast<int>(built.problems.size())) +
                        " could not be played");
    return exitCode;
}

int showInfo(Host &host, const std::string &file) {
    TrackInfo info(file);
    bool answered = false;
    if (access(file.c_str(), R_OK) != 0) {
        host.console.error("cannot read " + file);
        return EXIT_FAILED;
    }
    if (!host.core->readInfo(file, info, answered)) {
        host.console.error("cannot describe " + file +
                           ": no component plays this kind of file, or the file is damaged");
        return EXIT_FAILED;
    }
    std::string text = "File: " + file + "\n";
    text += "Title: " + orUnknown(info.title()) + "\n";
    text += "Composer: " + orUnknown(info.field("composer")) + "\n";
    text += "Pianist: " + orUnknown(info.field("pianist")) + "\n";
    text += "Source roll: " + orUnknown(info.field("source roll")) + "\n";
    text += "Length: " + lengthText(info.lengthMs()) + "\n";
    text += "Format: " + orUnknown(info.format()) + "\n";
    host.console.print(text);
    if (!answered)
        host.console.detail("the converter gave only part of the song's information");
    return EXIT_OK;
}

} // namespace

int runSession(const KernelIdentity &identity, const std::string &commandLine) {
    Console console;
    std::vector<std::string> arguments = splitCommandLine(commandLine);
    // convert and decode read their own arguments and leave the general options to the main parser.
    ConvertRequest convertRequest;
    DecodeRequest decodeRequest;
    std::string toolError;
    const bool converting = takeConvertCommand(arguments, convertRequest, toolError);
    const bool decoding = !converting && takeDecodeCommand(arguments, decodeRequest, toolError);
    if (!toolError.empty()) {
        console.error(toolError);
        return EXIT_USAGE;
    }
    ParseResult parsed = parseOptions(arguments);
    if (!parsed.error.empty()) {
        console.error(parsed.error);
        return EXIT_USAGE;
    }
    const Options &options = parsed.options;
    if (options.command == Command::help) {
        console.print(usageText());
        return EXIT_OK;
    }
    if (options.command == Command::version) {
        console.print(std::string("studio ") + STUDIO_VERSION_TEXT + "\n");
        return EXIT_OK;
    }
    console.setLevel(options.quiet     ? Verbosity::quiet
                     : options.verbose ? Verbosity::verbose
                                       : Verbosity::normal);
    if (options.command == Command::play && options.inputs.empty() && options.settings.empty() &&
        !converting && !decoding) {
        console.error("nothing to play: give files or folders (see --help)");
        return EXIT_USAGE;
    }

    std::string profile = profileFolder(options.profile);
    std::string error;
    if (profile.empty()) {
        console.error("no profile folder: set STUDIO_PROFILE or HOME, or use --profile");
        return EXIT_FAILED;
    }
    if (!ensureFolder(profile, error)) {
        console.error(error);
        return EXIT_FAILED;
    }
    Host host(console, profile, identity.dataFolder);
    std::string notice;
    if (!host.settings.load(notice)) {
        console.error(host.settings.lastError());
        return EXIT_FAILED;
    }
    if (!notice.empty())
        console.error(notice);
    host.core->restoreVolume();
    if (!host.metadata.open(profile + "/songs.sqlite"))
        console.error(host.metadata.lastError() + "; song data will not be kept");

    TerminalMessageBoxes boxes;
    ComponentLoader loader(console);
    loader.loadAll(identity.dataFolder + "/zocs", host.api.get());
    // Standard MIDI files are a type of the host's own, after the components' types; a component
    // whose converter accepts them plays them.
    host.fileTypes.add("*.mid; *.midi; *.rmi", "MIDI files");

    int exitCode = EXIT_OK;
    for (const auto &[name, value] : options.settings) {
        if (!changeSetting(host.cfgItems, name, value, error)) {
            console.error(error);
            exitCode = EXIT_FAILED;
        } else {
            console.detail("Set " + name + " to " + value);
        }
    }
    if (exitCode == EXIT_OK) {
        switch (options.command) {
        case Command::listSettings:
            console.print(listSettings(host.cfgItems));
            break;
        case Command::info:
            exitCode = showInfo(host, options.infoFile);
            break;
        default:
            if (converting)
                exitCode = runConvertCommand(host.services, console, convertRequest);
            else if (decoding)
                exitCode = runDecodeCommand(host.services, console, decodeRequest,
                                            isatty(STDERR_FILENO) && !options.quiet);
            else if (!options.inputs.empty())
                exitCode = play(host, options);
            break;
        }
    }
    loader.unloadAll();
    return exitCode;
}

} // namespace host
