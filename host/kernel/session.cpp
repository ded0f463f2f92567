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
#include "host/cli/context_commands.h"
#include "host/cli/convert_command.h"
#include "host/cli/decode_command.h"
#include "host/cli/info_listing.h"
#include "host/cli/live_adjustments.h"
#include "host/cli/live_keys.h"
#include "host/cli/port_listing.h"
#include "host/cli/progress_bar.h"
#include "host/cli/settings_commands.h"
#include "host/cli/terminal_message_box.h"
#include "host/cli/terminal_text.h"
#include "host/gui/instance_handoff.h"
#include "host/gui/windowed_mode.h"
#include "host/kernel/component_loader.h"
#include "host/kernel/interrupt.h"
#include "host/playback/audio_sink.h"
#include "host/playback/batch_render.h"
#include "host/playback/playback_core.h"
#include "host/playback/playlist.h"
#include "host/playback/playlist_builder.h"
#include "host/playback/song_file_check.h"
#include "host/playback/track_info.h"
#include "host/store/metadata_store.h"
#include "host/store/profile.h"
#include "host/store/setting_checker.h"
#include "host/store/settings_store.h"
#include "platform/midi/builtin_synth.h"
#include "platform/midi/midi_ports.h"
#include "runtime/dispatchcall.h"
#include "runtime/host_codes.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <unistd.h>

namespace host {

namespace {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_BY_SIGNAL = 128;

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

SongDescription describeSong(Host &host, const std::string &path) {
    SongDescription song;
    song.path = path;
    TrackInfo info(path);
    bool answered = false;
    if (std::string reason = unreadableSongReason(path); !reason.empty())
        song.problem = reason;
    else if (!host.core->readInfo(path, info, answered))
        song.problem = "no component plays this kind of file, or the file is damaged";
    else {
        song.title = info.title();
        song.composer = info.field("composer");
        song.pianist = info.field("pianist");
        song.sourceRoll = info.field("source roll");
        song.format = info.format();
        song.lengthMs = info.lengthMs();
        if (!answered)
            host.console.detail("the converter gave only part of the information of " + terminalSafe(path));
    }
    return song;
}

// Outputs that are files: the sound is written as fast as the machine allows.
bool isFileOutput(const std::string &output, const Options &options) {
    if (output == "-" || isOutputFolder(output) || options.cd)
        return true;
    std::string lower = output;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto endsWith = [&](const char *suffix) {
        std::string end = suffix;
        return lower.size() >= end.size() && lower.compare(lower.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(".wav") || endsWith(".flac");
}

std::string settingValue(Host &host, const char *name);

std::string clockText(long ms) {
    long seconds = std::max(0L, ms) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// The keys at the terminal while playing, and the status line: song, position / length, the live
// tempo, transposition and volume offset as the keys change them, and the MIDI port.
std::unique_ptr<LiveKeys> startLiveKeys(Host &host, const std::vector<std::string> &entries) {
    auto songs = std::make_shared<std::map<std::string, SongDescription>>();
    for (const std::string &entry : entries)
        (*songs)[entry] = describeSong(host, localPath(entry));
    auto kept = [&host](const char *name, int32_t fallback) {
        std::optional<std::string> value = host.settings.get(SettingsSection::settings, name);
        return value ? static_cast<int32_t>(std::atoi(value->c_str())) : fallback;
    };
    // What the settings hold, shown when no component offers the live values.
    LiveValues keptValues{kept("TempoPercent", 100), kept("TransposeOffset", 0), kept("VolumeOffset", 0)};
    auto adjustments = std::make_shared<LiveAdjustments>(host.services);
    std::string port = settingValue(host, "MIDIOutDevName");
    std::string portText = "  MIDI " + (port.empty() ? std::string("off") : terminalSafe(port));
    PlaybackCore &core = *host.core;
    LiveKeys::Actions actions;
    actions.onKey = [&core, adjustments](LiveKey key) {
        if (adjustments->apply(key))
            return;
        switch (key) {
        case LiveKey::pauseOrResume:
            core.pressButton(core.status() == 3 ? CoreButton::play : CoreButton::pause);
            break;
        case LiveKey::seekBack:
        case LiveKey::seekForward:
            core.seek(std::max(0, core.positionMs() + (key == LiveKey::seekBack ? -5000 : 5000)));
            break;
        case LiveKey::previousSong:
            core.pressButton(CoreButton::previous);
            break;
        case LiveKey::nextSong:
            core.pressButton(CoreButton::next);
            break;
        case LiveKey::quit:
            core.pressButton(CoreButton::stop);
            break;
        default:
            break;
        }
    };
    actions.statusLine = [&core, songs, adjustments, keptValues, portText]() -> std::string {
        const char *playing = dispatchCall<const char *>(static_cast<Dispatchable *>(&core),
                                                         CoreCode::getCurrentPlaystring, nullptr, int32_t{0});
        if (playing == nullptr)
            return {};
        auto found = songs->find(playing);
        if (found == songs->end())
            return {};
        const SongDescription &song = found->second;
        std::string line = std::string(core.status() == 3 ? "[paused] " : "") +
                           terminalSafe(shownName(song)) + "  " + clockText(core.positionMs()) + " / " +
                           clockText(song.lengthMs) + "  " + liveValuesText(adjustments->values(keptValues)) +
                           portText;
        size_t width = static_cast<size_t>(std::max(terminalColumns() - 1, 10));
        if (line.size() > width)
            line.resize(width);
        return line;
    };
    return std::make_unique<LiveKeys>(STDIN_FILENO, host.console, std::move(actions));
}

// A render runs faster than real time, so its MIDI would reach a live port as a burst: files get
// the built-in synthesizer, which sounds each message at its place in the file, unless this run
// names a port (--midi-out) or turns MIDI off.
void chooseRenderMidiOutput(Host &host) {
    RunOverrides &overrides = host.settings.runOverrides();
    std::optional<std::string> forThisRun = overrides.get(SettingsSection::settings, "MIDIOutDevName");
    std::string port = forThisRun ? *forThisRun : settingValue(host, "MIDIOutDevName");
    if (port.empty() || platform::namesBuiltInSynth(port.c_str()))
        return;
    if (forThisRun) {
        host.console.note("MIDI goes to " + terminalSafe(port) +
                          " faster than real time: a render does not wait for the music");
        return;
    }
    overrides.put(SettingsSection::settings, "MIDIOutDevName", platform::BUILT_IN_SYNTH_NAME);
    host.console.note("the render plays MIDI on the built-in synthesizer, not on " + terminalSafe(port) +
                      " (--midi-out PORT sends it to a port)");
}

int play(Host &host, const Options &options) {
    std::string output = options.output;
    if (output.empty())
        output = host.hostItem(HOST_OUTPUT_CFGITEM_GUID)->value("Output");
    bool toFile = isFileOutput(output, options);
    bool batch = isOutputFolder(output) || options.cd;
    if (toFile)
        chooseRenderMidiOutput(host);
    BuiltPlaylist built = buildPlaylist(options.inputs, host.fileTypes);
    if (options.realtime && toFile)
        host.console.note("--realtime is ignored: files are written as fast as the machine allows");
    if (toFile && host.settings.get(SettingsSection::settings, "UseHW").value_or("0") == "1")
        host.console.note("UseHW is on: the frames go to the Pianocorder interface, and " +
                          terminalSafe(output == "-" ? "standard output" : output) + " holds no tape signal");

    std::string error;
    std::unique_ptr<AudioSink> sink;
    BatchSink *batchSink = nullptr;
    if (isOutputFolder(output)) {
        std::error_code code;
        std::filesystem::create_directories(output, code);
        if (code) {
            host.console.error("cannot make the folder " + output + ": " + code.message());
            return EXIT_FAILED;
        }
        auto files = makeSongFilesSink(output, options.flac, static_cast<int>(built.entries.size()));
        batchSink = files.get();
        sink = std::move(files);
    } else if (options.cd) {
        std::string cuePath = output.substr(0, output.size() - 4) + ".cue";
        auto image = makeCdImageSink(output, cuePath);
        batchSink = image.get();
        sink = std::move(image);
    } else if (output == "-") {
        sink = makeStandardOutputSink();
    } else {
        sink = makeAudioSink(output, options.realtime, error);
    }
    if (sink == nullptr) {
        host.console.error(error);
        return EXIT_USAGE;
    }
    int exitCode = EXIT_OK;
    for (const std::string &problem : built.problems) {
        host.console.error(terminalSafe(problem));
        exitCode = EXIT_FAILED;
    }
    if (built.entries.empty())
        return EXIT_FAILED;
    if (options.startMs >= 0 || options.endMs >= 0)
        sink = makeTrimSink(std::move(sink), options.startMs, options.endMs,
                            [&host] { host.core->pressButton(CoreButton::stop); });
    for (const std::string &entry : built.entries)
        host.playlist.add(entry);
    bool progressShown = sink->showsProgress() && isatty(STDERR_FILENO) && !options.quiet;
    ProgressBar progress(host.console, progressShown);
    std::map<std::string, SongDescription> songs;
    if (batch) {
        // Songs in playlist order, each once: numbers and track starts follow the playlist.
        host.settings.runOverrides().put(SettingsSection::settings, "Shuffle", "0");
        host.settings.runOverrides().put(SettingsSection::settings, "Repeat", "0");
        long totalMs = 0;
        for (const std::string &entry : built.entries) {
            SongDescription song = describeSong(host, localPath(entry));
            totalMs += std::max(song.lengthMs, 0);
            songs[entry] = song;
        }
        progress.beginBatch(totalMs, static_cast<int>(built.entries.size()));
        progress.onSongStart([&](const std::string &) {
            const char *playing = dispatchCall<const char *>(host.core.get(), CoreCode::getCurrentPlaystring,
                                                             nullptr, int32_t{0});
            SongDescription &song = songs[playing != nullptr ? playing : ""];
            std::string stem =
                std::filesystem::path(localPath(playing != nullptr ? playing : "")).stem().string();
            batchSink->beginSong(SongStart{song.title.empty() ? stem : song.title, song.title,
                                           song.pianist.empty() ? song.composer : song.pianist});
        });
    }
    InterruptGuard interrupts;
    std::unique_ptr<LiveKeys> keys;
    if (!toFile && isatty(STDIN_FILENO) && isatty(STDERR_FILENO))
        keys = startLiveKeys(host, built.entries);
    PlaybackCore::Outcome outcome = host.core->play(*sink, progress);
    keys.reset();
    progress.endBatch();
    if (outcome.failed > 0 || outcome.cutShort > 0 || outcome.sinkFailed)
        exitCode = EXIT_FAILED;
    if (interrupted()) {
        host.console.note("Interrupted; playback was stopped.");
        // As the shell reports a program ended by the signal: 130 for SIGINT, 143 for SIGTERM.
        exitCode = EXIT_BY_SIGNAL + interruptSignal();
    }
    // Inputs that never reached the playlist (missing files, empty folders) count as not played.
    host.console.detail(
        "Played " + std::to_string(outcome.played) + " song(s), " +
        std::to_string(outcome.failed + static_cast<int>(built.problems.size())) + " could not be played" +
        (outcome.cutShort > 0 ? ", " + std::to_string(outcome.cutShort) + " cut short as damaged" : ""));
    return exitCode;
}

int showInfo(Host &host, const Options &options) {
    BuiltPlaylist built = buildPlaylist(options.inputs, host.fileTypes);
    int exitCode = EXIT_OK;
    for (const std::string &problem : built.problems) {
        host.console.error(terminalSafe(problem));
        exitCode = EXIT_FAILED;
    }
    std::vector<SongDescription> songs;
    for (const std::string &entry : built.entries) {
        SongDescription song = describeSong(host, localPath(entry));
        if (song.problem.empty()) {
            songs.push_back(song);
        } else {
            host.console.error("cannot describe " + terminalSafe(song.path) + ": " + song.problem);
            exitCode = EXIT_FAILED;
        }
    }
    if (!songs.empty())
        host.console.print(infoListing(songs, options.infoFormat));
    return exitCode;
}

// The value a setting has through its item (its default when not stored); empty when no item has it.
std::string settingValue(Host &host, const char *name) {
    Dispatchable *item = host.cfgItems.findByAttribute(name);
    if (item == nullptr)
        return {};
    char buffer[1024] = "";
    dispatchCall<int32_t>(item, CfgItemCode::getData, -1, name, buffer, static_cast<int32_t>(sizeof buffer));
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

// A plain "studio SONGS" hands them to an open window; any choice of output or of this run's
// settings makes the run its own.
bool handsOverToWindow(const Options &options) {
    return options.output.empty() && options.runSettings.empty() && !options.cd && options.startMs < 0 &&
           options.endMs < 0;
}

// The windowed mode with the host's parts: the playlist starts with the command line's songs.
int playWindowed(Host &host, const Options &options, const std::string &profile,
                 const SettingChecker &checker) {
    auto value = [&host](const char *name) { return settingValue(host, name); };
    WindowedParts parts{
        host.services,
        *host.api,
        *host.core,
        host.playlist,
        host.fileTypes,
        host.settings,
        host.console,
        [&host](const std::string &path) {
            SongDescription song = describeSong(host, path);
            return SongRow{song.title, song.composer, song.format, song.lengthMs, song.problem};
        },
        value,
        &checker};
    WindowedOptions windowed;
    windowed.inputs = options.inputs;
    windowed.output =
        options.output.empty() ? host.hostItem(HOST_OUTPUT_CFGITEM_GUID)->value("Output") : options.output;
    windowed.open = options.openWindows;
    windowed.snapshotFolder = options.snapshotFolder;
    windowed.snapshotAt = options.snapshotAt;
    windowed.quitAfterSong = options.quitAfterSong;
    windowed.startMs = options.startMs;
    windowed.endMs = options.endMs;
    windowed.socketPath = instanceSocketPath(profile);
    windowed.preferences = options.preferences;
    return runWindowedMode(parts, windowed);
}

int listPorts(Host &host) {
    PortChoice choice{settingValue(host, "MIDIOutDevName"), settingValue(host, "MIDIInDevName"),
                      settingValue(host, "EnableMIDIIn") == "1"};
    host.console.print(portListing(platform::midiPorts(), choice));
    return EXIT_OK;
}

// The checker with the rules of every preference-page file of the components.
SettingChecker settingChecker(const std::string &dataFolder) {
    SettingChecker checker;
    std::error_code code;
    for (auto it = std::filesystem::recursive_directory_iterator(dataFolder + "/zocs/xml", code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code))
        if (it->path().filename().string().ends_with("-prefs.xml"))
            checker.addPreferencePages(it->path().string());
    return checker;
}

// A value in the settings file that its setting cannot take is reported once and dropped, so the
// default is used.
void dropBadStoredValues(Host &host, const SettingChecker &checker) {
    auto stored = [&](const std::string &name) { return host.settings.get(SettingsSection::settings, name); };
    for (const auto &[name, value] : host.settings.entries(SettingsSection::settings)) {
        std::string why = checker.check(name, value, stored);
        if (why.empty())
            continue;
        host.console.error("the settings file " + host.settings.filePath() + " holds an unusable value (" +
                           why + "); the default is used");
        if (!host.settings.discard(name))
            host.console.error(host.settings.error());
    }
}

// Applies every --set of the command line as one change of the settings file.
int changeSettings(Host &host, const SettingChecker &checker,
                   const std::vector<std::pair<std::string, std::string>> &changes) {
    if (changes.empty())
        return EXIT_OK;
    std::string error;
    int exitCode = EXIT_OK;
    for (const auto &[name, value] : changes) {
        // --set keeps its value even where a one-run option holds another for this run.
        std::optional<std::string> forThisRun =
            host.settings.runOverrides().take(SettingsSection::settings, name);
        SettingChange change = changeSetting(host.cfgItems, checker, name, value, error);
        if (forThisRun)
            host.settings.runOverrides().put(SettingsSection::settings, name, *forThisRun);
        if (change == SettingChange::changed)
            continue;
        host.console.error(error);
        if (change == SettingChange::refused)
            exitCode = EXIT_USAGE;
        else if (exitCode == EXIT_OK)
            exitCode = EXIT_FAILED;
    }
    // Anything refused keeps the whole run's changes out of the file.
    if (exitCode != EXIT_OK)
        return exitCode;
    if (!host.settings.flush()) {
        host.console.error("the settings were not changed: " + host.settings.error());
        return EXIT_FAILED;
    }
    for (const auto &[name, value] : changes)
        host.console.detail("Set " + name + " to " + value);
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
    // Without songs and with a display, the windowed mode starts.
    bool windowed =
        options.gui || (options.command == Command::play && options.inputs.empty() &&
                        options.settings.empty() && !converting && !decoding && windowedModeAvailable());
    if (options.command == Command::play && options.inputs.empty() && options.settings.empty() &&
        !converting && !decoding && !windowed) {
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
        console.error(host.settings.error());
        return EXIT_FAILED;
    }
    if (!notice.empty())
        console.error(notice);
    SettingChecker checker = settingChecker(identity.dataFolder);
    dropBadStoredValues(host, checker);
    host.core->restoreVolume();
    // Song data is kept only by runs that play or describe songs; a listing leaves the profile as
    // it is.
    if (options.command != Command::listSettings && !host.metadata.open(profile + "/songs.sqlite"))
        console.error(host.metadata.error() + "; song data will not be kept");

    // Nothing reaches the file before the command is known: a listing never writes the profile,
    // and every --set of this run is one change.
    host.settings.holdWrites(true);
    // One-run values are in place before the components read their settings at creation.
    for (const auto &[name, value] : options.runSettings)
        host.settings.runOverrides().put(SettingsSection::settings, name, value);
    TerminalMessageBoxes boxes(&console);
    ComponentLoader loader(console);
    loader.loadAll(identity.dataFolder + "/zocs", host.api.get());
    // Standard MIDI files are a type of the host's own, after the components' types; a component
    // whose converter accepts them plays them.
    host.fileTypes.add("*.mid; *.midi; *.rmi", "MIDI files");

    int exitCode = changeSettings(host, checker, options.settings);
    if (exitCode == EXIT_OK) {
        switch (options.command) {
        case Command::listSettings:
            console.print(listSettings(host.cfgItems));
            break;
        case Command::info:
            exitCode = showInfo(host, options);
            break;
        case Command::listPorts:
            exitCode = listPorts(host);
            break;
        case Command::copyTo:
        case Command::moveTo:
        case Command::deleteFiles:
            // The save dialog's remembered folder is kept.
            host.settings.holdWrites(false);
            exitCode = runFileCommand(host.services, console, options);
            break;
        default:
            if (converting) {
                exitCode = runConvertCommand(host.services, console, convertRequest);
            } else if (decoding) {
                exitCode = runDecodeCommand(host.services, console, decodeRequest,
                                            isatty(STDERR_FILENO) && !options.quiet);
            } else if (windowed) {
                host.settings.holdWrites(false);
                if (!host.settings.flush() && host.settings.failureToReport())
                    console.error("settings cannot be kept: " + host.settings.error());
                exitCode = playWindowed(host, options, profile, checker);
            } else if (!options.inputs.empty() && handsOverToWindow(options) &&
                       handToRunningInstance(instanceSocketPath(profile), options.inputs)) {
                console.note("The songs went to the open studio window.");
            } else if (!options.inputs.empty()) {
                // From here on each change is written as it is made.
                host.settings.holdWrites(false);
                if (!host.settings.flush() && host.settings.failureToReport())
                    console.error("settings cannot be kept: " + host.settings.error());
                exitCode = play(host, options);
            }
            break;
        }
    }
    loader.unloadAll();
    return exitCode;
}

} // namespace host
