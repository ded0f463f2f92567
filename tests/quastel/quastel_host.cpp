/*
 * Plays the host for the command and dialog tests, with real files on disk but scripted answers
 * and recorded calls. Creating a QuastelHost installs it, offers a core and a playlist service,
 * and points the dialogs at an answers file that answerDialogs fills. Commands read their items
 * from an ItemList and reach the host, its playlists and their entries through dispatch, where 1
 * means handled and 0 unknown. Playlist edits and file notices go into one shared event list, so
 * tests can check their order across both.
 */
#include "tests/quastel/quastel_host.h"

#include "platform/files/shell_files.h"
#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "runtime/dispatchtext.h"
#include "tests/support/fake_services.h"

#include <cstdlib>
#include <fstream>

namespace quasteltest {

namespace {

// The filter list of the host's core: one type and its pattern, each text and the list zero-ended.
const char CORE_FILTER[] = "Pianocorder songs (*.pc)\0*.pc\0";

// Runs on through the whole process, so no two hosts use the same file name.
int newAnswersFile = 0;

} // namespace

// Hands out a pointer to a constant array, so the text stays valid after the call.
int QuastelHost::FilterCore::dispatch(int message, void *result, void **, int) {
    if (message != CoreCode::getExtensionFilter)
        return 0;
    dispatchResult<const char *>(result, CORE_FILTER);
    return 1;
}

FakePlaylists::FakePlaylists(std::vector<std::vector<std::string>> lists) : lists(std::move(lists)) {}

int FakePlaylists::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case PlaylistDirectoryCode::getPlaylistCount:
        dispatchResult<int32_t>(result, static_cast<int32_t>(lists.size()));
        return 1;
    case PlaylistDirectoryCode::enumPlaylist:
        // Handles are not the indexes, so a mix-up of the two shows.
        dispatchResult<int32_t>(result, 100 + dispatchArgument<int32_t>(arguments, argumentCount, 0));
        return 1;
    case PlaylistDirectoryCode::getPlaylist: {
        // Turns the handle back into an index, so 101 is playlist 1. A handle below 100 gives a
        // negative number, which becomes a huge size_t and ends as null in the range check.
        size_t index = static_cast<size_t>(dispatchArgument<int32_t>(arguments, argumentCount, 0) - 100);
        // Tests assign lists after the host is built, so the objects are made on request. They are
        // held by unique_ptr: callers get raw pointers, which stay valid when the vector grows.
        while (objects.size() < lists.size())
            objects.push_back(std::make_unique<Playlist>(*this, objects.size()));
        dispatchResult<Dispatchable *>(result, index < lists.size() ? objects[index].get() : nullptr);
        return 1;
    }
    default:
        return 0;
    }
}

int FakePlaylists::Playlist::dispatch(int message, void *result, void **arguments, int argumentCount) {
    std::vector<std::string> &entries = owner.lists[index];
    // Read before the message is known. For insertEntry the first argument is the name, so this
    // value isn't used there.
    int32_t at = dispatchArgument<int32_t>(arguments, argumentCount, 0);
    switch (message) {
    case PlaylistObjectCode::getEntryCount:
        dispatchResult<int32_t>(result, static_cast<int32_t>(entries.size()));
        return 1;
    case PlaylistObjectCode::getEntryName:
        // The pointer leads into the stored string, so a caller must copy the name before it
        // removes or inserts entries.
        dispatchResult<const char *>(
            result, at >= 0 && static_cast<size_t>(at) < entries.size() ? entries[at].c_str() : nullptr);
        return 1;
    case PlaylistObjectCode::removeEntry:
        if (at >= 0 && static_cast<size_t>(at) < entries.size())
            entries.erase(entries.begin() + at);
        // Recorded even if the position is out of range and nothing is erased: the events show
        // what was asked for.
        owner.events->push_back("remove " + std::to_string(index) + " " + std::to_string(at));
        return 1;
    case PlaylistObjectCode::insertEntry: {
        // As the real host: after the given position, -1 at the front.
        std::string name = textOf(dispatchArgument<const char *>(arguments, argumentCount, 0));
        int32_t position = dispatchArgument<int32_t>(arguments, argumentCount, 1);
        owner.events->push_back("insert " + std::to_string(index) + " " + std::to_string(position) + " " +
                                name);
        // Position 0 gives place 1 and -1 gives place 0. A position past the end is cut to the
        // size, so the entry is appended.
        size_t place = position < 0 ? 0 : std::min(entries.size(), static_cast<size_t>(position) + 1);
        entries.insert(entries.begin() + static_cast<long>(place), name);
        return 1;
    }
    default:
        return 0;
    }
}

ItemList::ItemList(std::vector<std::string> names, std::string type) : type(std::move(type)) {
    for (std::string &name : names)
        items.push_back(std::make_unique<Item>(std::move(name)));
}

int ItemList::dispatch(int message, void *result, void **arguments, int argumentCount) {
    switch (message) {
    case ItemListCode::getTypeName:
        dispatchResult<const char *>(result, type.c_str());
        return 1;
    case ItemListCode::getCount:
        dispatchResult<int32_t>(result, static_cast<int32_t>(items.size()));
        return 1;
    case ItemListCode::getItem: {
        // A negative index wraps to a huge size_t, so it gets null like one past the end.
        size_t index = static_cast<size_t>(dispatchArgument<int32_t>(arguments, argumentCount, 0));
        dispatchResult<Dispatchable *>(result, index < items.size() ? items[index].get() : nullptr);
        return 1;
    }
    default:
        return 0;
    }
}

int ItemList::Item::dispatch(int message, void *result, void **, int) {
    if (message != ListItemCode::getFileName)
        return 0;
    dispatchResult<const char *>(result, name.c_str());
    return 1;
}

// The playlists write into this object's event list through a pointer, so it has to be set before
// the first edit, and the host must stay at its address.
QuastelHost::QuastelHost(std::vector<std::vector<std::string>> lists) : playlists(std::move(lists)) {
    playlists.events = &events;
    install();
    // Both factories lend out members of this host, so their release functions have nothing to do.
    coreFactory = std::make_unique<support::HostServiceFactory>(
        ServiceType::cadm, INVALID_GUID, [](void *context) { return static_cast<Dispatchable *>(context); },
        [](Dispatchable *, void *) {}, &core);
    // Gets the whole host as context, not just the playlists, in order to count how often the
    // service is taken.
    playlistFactory = std::make_unique<support::HostServiceFactory>(
        ServiceType::none, HOST_PLAYLISTS_SERVICE_GUID,
        [](void *context) {
            auto *host = static_cast<QuastelHost *>(context);
            host->playlistServicesTaken++;
            return static_cast<Dispatchable *>(&host->playlists);
        },
        [](Dispatchable *, void *) {}, this);
    addHostService(coreFactory.get());
    addHostService(playlistFactory.get());
    // Every host gets a file of its own, so each starts at the first answer.
    answersPath = folder.path("answers-" + std::to_string(newAnswersFile++) + ".txt");
    // writeText wants a name relative to the folder, so the folder's path and the separator after
    // it are cut off. The empty text makes the file exist before any answer is given.
    folder.writeText(answersPath.substr(folder.folder().string().size() + 1), "");
    setenv("STUDIO_DIALOG_ANSWERS", answersPath.c_str(), 1);
}

// The variable belongs to the process; left set, it would still name this host's answers file
// after the host is gone.
QuastelHost::~QuastelHost() {
    unsetenv("STUDIO_DIALOG_ANSWERS");
}

// Appends, so a later call adds to the answers already there. Each line is one answer, and an
// empty string becomes an empty line, which cancels a dialog.
void QuastelHost::answerDialogs(const std::vector<std::string> &lines) {
    std::ofstream file(answersPath, std::ios::app);
    for (const std::string &line : lines)
        file << line << '\n';
}

int QuastelHost::dispatch(int message, void *result, void **arguments, int argumentCount) {
    // These two really change the disk, so that tests can check the files. The base class gets a
    // null result because the answer to the caller comes from the outcome below.
    if (message == HostApiCode::fileMove || message == HostApiCode::fileRemove) {
        FakeHost::dispatch(message, nullptr, arguments, argumentCount); // recorded
        const char *first = dispatchArgument<const char *>(arguments, argumentCount, 0);
        bool done =
            message == HostApiCode::fileMove
                ? platform::moveFile(first, dispatchArgument<const char *>(arguments, argumentCount, 1))
                : platform::deleteFile(first);
        dispatchResult<int32_t>(result, done ? 1 : 0);
        return 1;
    }
    // The notice goes into the events and then on to the base class like other calls.
    if (message == HostApiCode::notifyFileAdded || message == HostApiCode::notifyFileRemoved)
        events.push_back(std::to_string(message) + " " +
                         textOf(dispatchArgument<const char *>(arguments, argumentCount, 0)));
    return FakeHost::dispatch(message, result, arguments, argumentCount);
}

// Leaves out the flags; tests that need them read messageBoxes itself.
std::vector<std::string> QuastelHost::boxes() const {
    std::vector<std::string> shown;
    for (const support::HostMessageBox &box : messageBoxes)
        shown.push_back(box.caption + ": " + box.text);
    return shown;
}

} // namespace quasteltest
