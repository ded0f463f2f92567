// The file-system commands.
#include "quastel/commands/file_system_context_command.h"

#include "platform/files/resolved_path.h"
#include "quastel/commands/playlist_directory.h"
#include "quastel/commands/stream_copy.h"
#include "quastel/dialogs/folder_picker.h"
#include "quastel/dialogs/save_file_dialog.h"
#include "quastel/dialogs/shell_copy.h"
#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "runtime/hostapi.h"
#include "runtime/runtime_string.h"

#include <cstring>
#include <set>
#include <sys/stat.h>

namespace {

// Offers copy, move and delete for lists of file names and carries them out through dialogs, the
// host's file calls and the copy helpers. runCommand first collects the names and merges
// duplicates, then takes a route for one file or for many. The first asks for a complete target
// name; the second asks once, for a folder or a confirmation, and sums up its failures in one
// message. After a successful move or delete the host is notified and the playlists are rewritten,
// while a copy leaves both alone because the old name stays valid.
constexpr int32_t BUTTONS_OK = 1;
constexpr int32_t BUTTONS_CONFIRM = 3;
// Any other answer counts as a refusal, including the 0 that showBox gives when there is no host.
constexpr int32_t ANSWER_GO_AHEAD = 1;
// How many paths a question about many files names before it gives the rest as a count.
constexpr size_t NAMED_PATHS = 5;

// What identifies an item's file: a local path as the kernel resolves it, else the whole name.
std::string fileKey(const ItemName &item) {
    return item.isLocal() ? "file:" + platform::resolvedPath(item.localPath()) : item.full;
}

// Each file once: the same file named twice (or by two spellings) is one file.
std::vector<ItemName> distinctFiles(std::vector<ItemName> names) {
    std::set<std::string> seen;
    std::vector<ItemName> distinct;
    // The first spelling of a file wins and the order is kept. The key is computed before the name
    // is moved from.
    for (ItemName &name : names)
        if (seen.insert(fileKey(name)).second)
            distinct.push_back(std::move(name));
    return distinct;
}

bool nameTaken(const std::string &path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link whose target is missing still counts as
    // taking the name.
    return lstat(path.c_str(), &info) == 0;
}

// The path shown for an item in a question: the local path, else the whole name.
std::string shownPath(const ItemName &item) {
    return item.isLocal() ? item.localPath() : item.full;
}

// The core administration service's file-type filter (a double-zero-terminated list), copied.
std::string fileTypeFilter() {
    if (api == nullptr)
        return {};
    Dispatchable *factory = api->enumService(ServiceType::cadm, 0);
    Dispatchable *core =
        factory != nullptr ? dispatchCall<Dispatchable *>(factory, ServiceFactoryCode::getInterface, nullptr)
                           : nullptr;
    if (core == nullptr)
        return {};
    // The list is read through a pointer obtained from the service, so the service is claimed
    // until the copy is complete.
    api->claimService(core);
    std::string filter;
    // Each step copies one entry with its terminator, and an empty entry ends the loop. For "ab",
    // "*.c" and the closing zero, 3 + 4 bytes are appended here and the line after the loop adds
    // the eighth.
    if (const char *list =
            dispatchCall<const char *>(core, CoreCode::getExtensionFilter, nullptr, int32_t{0}))
        for (const char *entry = list; entry[0] != 0; entry += std::strlen(entry) + 1)
            filter.append(entry, std::strlen(entry) + 1);
    // Added even when the service gave no list, so the result is then one zero byte and not an
    // empty string. Empty is kept for a missing host or service, and chooseTarget turns it into a
    // null filter.
    filter += '\0';
    api->releaseService(core);
    return filter;
}

} // namespace

FileSystemContextCommand::FileSystemContextCommand() : ContextCmd(FILENAME_LIST_TYPE, FILE_SYSTEM_MENU_PATH) {
    // All three entries are enabled whatever the list holds; files that are not local are turned
    // down only when a move or delete runs.
    addCommand("Copy to...", FileSystemCommandId::copy, 1, 0, 0x7FFF);
    addCommand("Move to...", FileSystemCommandId::move, 1, 0, 0x7FFF);
    addCommand("Delete file", FileSystemCommandId::remove, 1, 0, 0x7FFF);
}

int32_t FileSystemContextCommand::showBox(const char *text, const char *caption, int32_t buttons) {
    if (api == nullptr)
        return 0;
    return api->messageBox(text, caption, buttons, 0, api->getMainWindow());
}

void FileSystemContextCommand::runCommand(Dispatchable *items, int32_t id) {
    // The calls below ask for file names, so a list of another type is left alone.
    if (testItem(items, nullptr) == 0)
        return;
    int32_t count = dispatchCall<int32_t>(items, ItemListCode::getCount, 0);
    std::vector<ItemName> names;
    for (int32_t i = 0; i < count; i++) {
        Dispatchable *item = dispatchCall<Dispatchable *>(items, ItemListCode::getItem, nullptr, i);
        names.push_back(splitItemName(dispatchCall<const char *>(item, ListItemCode::getFileName, nullptr)));
    }
    // Done before counting, so two names for one file take the one-file route, and a file is not
    // deleted twice with the second try reported as a failure.
    names = distinctFiles(std::move(names));
    if (names.empty())
        return;
    bool one = names.size() == 1;
    switch (id) {
    case FileSystemCommandId::copy:
        one ? copyOne(names[0]) : copyMany(names);
        break;
    case FileSystemCommandId::move:
        one ? moveOne(names[0]) : moveMany(names);
        break;
    case FileSystemCommandId::remove:
        one ? deleteOne(names[0]) : deleteMany(names);
        break;
    default:
        break;
    }
}

std::string FileSystemContextCommand::chooseTarget(const ItemName &item, bool askToReplace) {
    SaveFileDialog dialog(QUASTEL_SAVE_DIALOG_NAME);
    dialog.setAskToReplace(askToReplace);
    // Only a local item has a folder on disk to start in. For others the dialog gets no initial
    // directory.
    if (item.isLocal())
        dialog.setInitialDirectory(item.folder.c_str(), true);
    std::string filter = fileTypeFilter();
    // An empty answer means that the dialog was cancelled, and callers then stop without a
    // message. The filter is held in a local string because run receives only a pointer to it.
    if (!dialog.run(api != nullptr ? api->getMainWindow() : nullptr,
                    filter.empty() ? nullptr : filter.c_str(), item.extension.c_str(), item.fileName.c_str()))
        return {};
    return dialog.chosenFile();
}

std::string FileSystemContextCommand::chooseFolder() {
    FolderPicker picker(api != nullptr ? api->getMainWindow() : nullptr, false);
    if (!picker.run("Select destination folder"))
        return {};
    std::string folder = picker.selectedFolder();
    // Callers append a bare file name, so the folder must end in a slash: "/music" becomes
    // "/music/", while "/" stays as it is.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

bool FileSystemContextCommand::moveLocal(const ItemName &item, const std::string &target,
                                         PlaylistDirectory *playlists) {
    // Nothing is announced or rewritten unless the move itself succeeded.
    if (api == nullptr || api->fileMove(item.localPath().c_str(), target.c_str()) == 0)
        return false;
    // The target is a plain path, but the host and the playlists are given names with a scheme:
    // "/a/x.wav" becomes "file:/a/x.wav".
    String newName = StringPrintf("file:%s", target.c_str());
    api->notifyFileAdded(newName.getValue(), 0);
    // A batch passes in one directory object to share between its moves; a single move passes null
    // and makes its own here.
    if (playlists != nullptr) {
        playlists->replaceEntries(item.full.c_str(), newName.getValue());
    } else {
        PlaylistDirectory directory;
        directory.replaceEntries(item.full.c_str(), newName.getValue());
    }
    // Comes last, so the playlists already have the new name when the host is told that the old
    // one is gone.
    api->notifyFileRemoved(item.full.c_str());
    return true;
}

void FileSystemContextCommand::copyOne(const ItemName &item) {
    std::string target = chooseTarget(item);
    if (target.empty())
        return;
    // A local file is copied by path; everything else is read as a stream under its whole name.
    bool copied = item.isLocal() ? shellCopy(item.localPath().c_str(), target.c_str())
                                 : streamCopy(item.full.c_str(), target.c_str());
    if (!copied)
        showBox("The file could not be copied.", "Error", BUTTONS_OK);
}

void FileSystemContextCommand::moveOne(const ItemName &item) {
    if (!item.isLocal()) {
        showBox("Move to can only move local files.", "Error", BUTTONS_OK);
        return;
    }
    // A move never replaces a file, so the dialog asks nothing about replacing one.
    std::string target = chooseTarget(item, false);
    if (target.empty())
        return;
    // The dialog may return a name that exists, so it is caught here, before fileMove is reached.
    if (nameTaken(target)) {
        showBox(StringPrintf("%s already exists, so the file was not moved.", target.c_str()).getValue(),
                "Error", BUTTONS_OK);
        return;
    }
    if (!moveLocal(item, target, nullptr))
        showBox("The file could not be moved.", "Error", BUTTONS_OK);
}

void FileSystemContextCommand::deleteOne(const ItemName &item) {
    if (!item.isLocal()) {
        showBox("Delete can only delete local files.", "Error", BUTTONS_OK);
        return;
    }
    String question =
        StringPrintf("This will delete the file %s from your hard disk permanently.\r\nContinue?",
                     item.localPath().c_str());
    if (showBox(question.getValue(), "Confirm Delete", BUTTONS_CONFIRM) != ANSWER_GO_AHEAD)
        return;
    // The file call takes the plain path, while the notification and the playlists below take the
    // whole name, which is how they know the item.
    if (api == nullptr || api->fileRemove(item.localPath().c_str()) == 0) {
        showBox("The file could not be deleted.", "Error", BUTTONS_OK);
        return;
    }
    api->notifyFileRemoved(item.full.c_str());
    PlaylistDirectory playlists;
    // Null stands in for the new name, as a deleted file has none.
    playlists.replaceEntries(item.full.c_str(), nullptr);
}

void FileSystemContextCommand::copyMany(const std::vector<ItemName> &items) {
    std::string folder = chooseFolder();
    if (folder.empty())
        return;
    int successes = 0;
    // A name this command has already written is not written again: a second file of the same
    // name would replace the first one's copy.
    std::set<std::string> written;
    for (const ItemName &item : items) {
        // Taken from the whole name, since an item here may be a stream without a local path.
        std::string target = folder + lastNameElement(item.full);
        // A skipped file is not a success, so it is reported: with /a/x.wav and /b/x.wav copied to
        // /c/, the second is skipped and the message counts 2 - 1 = 1.
        if (written.count(target) > 0)
            continue;
        bool copied = false;
        // Unlike copyOne, which streams anything that is not local, a batch streams only http
        // items; other schemes count as failures.
        if (item.isLocal())
            copied = shellCopy(item.localPath().c_str(), target.c_str());
        else if (item.scheme == "http")
            copied = streamCopy(item.full.c_str(), target.c_str());
        if (copied) {
            successes++;
            // Only a successful copy reserves the name, so after a failure a later file of the
            // same name still gets its turn.
            written.insert(target);
        }
    }
    int count = static_cast<int>(items.size());
    if (successes < count)
        showBox(StringPrintf("%i of the files could not be copied.", count - successes).getValue(), "Error",
                BUTTONS_OK);
}

void FileSystemContextCommand::moveMany(const std::vector<ItemName> &items) {
    std::string folder = chooseFolder();
    if (folder.empty())
        return;
    int successes = 0;
    {
        // One object serves the whole batch, and the block ends its life before the message box
        // opens.
        PlaylistDirectory playlists;
        // The local test comes first, so other items are never handed to moveLocal and simply add
        // to the failures.
        for (const ItemName &item : items)
            if (item.isLocal() && moveLocal(item, folder + lastNameElement(item.localPath()), &playlists))
                successes++;
    }
    int count = static_cast<int>(items.size());
    if (successes < count)
        showBox(StringPrintf("%i of the files could not be moved.", count - successes).getValue(), "Error",
                BUTTONS_OK);
}

void FileSystemContextCommand::deleteMany(const std::vector<ItemName> &items) {
    int count = static_cast<int>(items.size());
    std::string listed;
    for (size_t i = 0; i < items.size() && i < NAMED_PATHS; i++)
        listed += shownPath(items[i]) + "\r\n";
    // With 7 files the question names 5 and adds "and 2 more"; with exactly 5 this line is left
    // out.
    if (items.size() > NAMED_PATHS)
        listed += StringPrintf("and %i more\r\n", count - static_cast<int>(NAMED_PATHS)).getValue();
    String question =
        StringPrintf("This will delete the %i selected files from your hard disk permanently:\r\n%sContinue?",
                     count, listed.c_str());
    if (showBox(question.getValue(), "Confirm Delete", BUTTONS_CONFIRM) != ANSWER_GO_AHEAD)
        return;
    int successes = 0;
    {
        PlaylistDirectory playlists;
        for (const ItemName &item : items) {
            // A file that is not local or cannot be removed keeps its playlist entries, and the
            // rest of the batch goes on.
            if (!item.isLocal() || api == nullptr || api->fileRemove(item.localPath().c_str()) == 0)
                continue;
            successes++;
            api->notifyFileRemoved(item.full.c_str());
            playlists.replaceEntries(item.full.c_str(), nullptr);
        }
    }
    // A refused question has returned above, so this counts only failures of a delete that was
    // confirmed.
    if (successes < count)
        showBox(StringPrintf("%i of the files could not be deleted.", count - successes).getValue(), "Error",
                BUTTONS_OK);
}
