// The file commands of the command line, through the context-command services.
#include "host/cli/context_commands.h"

#include "host/api/context_commands.h"
#include "host/cli/terminal_text.h"
#include "platform/dialog/file_dialog.h"

#include <filesystem>
#include <sys/stat.h>

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;

// One file and what must be true of it afterwards.
struct FileTask {
    std::string path;   // absolute
    std::string target; // where a copy or move puts it
    bool targetExisted = false;
    ino_t targetInode = 0;
};

bool exists(const std::string &path, ino_t *inode = nullptr) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    if (inode != nullptr)
        *inode = info.st_ino;
    return true;
}

// A copy is put in place under a new inode, so a target that was there before shows whether it was
// replaced.
bool done(Command command, const FileTask &task) {
    switch (command) {
    case Command::copyTo: {
        ino_t inode = 0;
        return exists(task.target, &inode) && (!task.targetExisted || inode != task.targetInode);
    }
    case Command::moveTo:
        return !exists(task.path) && exists(task.target);
    default:
        return !exists(task.path);
    }
}

const char *pastTense(Command command, bool capital = false) {
    if (command == Command::copyTo)
        return capital ? "Copied" : "copied";
    return command == Command::moveTo ? (capital ? "Moved" : "moved") : (capital ? "Deleted" : "deleted");
}

// Clears the dialogs' destination however the command ends.
struct DestinationGuard {
    explicit DestinationGuard(const std::string &folder) { platform::setDialogDestination(folder.c_str()); }
    ~DestinationGuard() { platform::setDialogDestination(nullptr); }
};

} // namespace

const char *contextCommandText(Command command) {
    switch (command) {
    case Command::copyTo:
        return "Copy to...";
    case Command::moveTo:
        return "Move to...";
    case Command::deleteFiles:
        return "Delete file";
    default:
        return "";
    }
}

int runFileCommand(ServiceRegistry &services, Console &console, const Options &options) {
    Command command = options.command;
    std::error_code code;
    std::string folder;
    if (command != Command::deleteFiles) {
        if (!fs::is_directory(options.destination, code)) {
            console.error("the folder " + terminalSafe(options.destination) + " does not exist");
            return EXIT_FAILED;
        }
        folder = fs::absolute(options.destination, code).lexically_normal().string();
        if (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
    }
    int exitCode = EXIT_OK;
    std::vector<FileTask> tasks;
    std::vector<std::string> names;
    for (const std::string &input : options.inputs) {
        FileTask task;
        task.path = fs::absolute(input, code).lexically_normal().string();
        if (!fs::is_regular_file(task.path, code)) {
            console.error(fs::is_directory(task.path, code) ? terminalSafe(input) + " is a folder, not a file"
                                                            : "no such file: " + terminalSafe(input));
            exitCode = EXIT_FAILED;
            continue;
        }
        if (!folder.empty()) {
            task.target = (fs::path(folder) / fs::path(task.path).filename()).string();
            task.targetExisted = exists(task.target, &task.targetInode);
        }
        names.push_back("file:" + task.path);
        tasks.push_back(task);
    }
    if (tasks.empty())
        return EXIT_FAILED;

    ContextCommandRun run;
    {
        DestinationGuard destination(folder);
        run = runContextCommand(services, names, contextCommandText(command));
    }
    if (run != ContextCommandRun::ran) {
        console.error(std::string("no component offers \"") + contextCommandText(command) +
                      "\" for files (is quastel.zoc in the zocs folder?)");
        return EXIT_FAILED;
    }
    int finished = 0;
    for (const FileTask &task : tasks)
        finished += done(command, task) ? 1 : 0;
    int total = static_cast<int>(tasks.size());
    if (finished < total) {
        console.error(std::to_string(total - finished) + " of " + std::to_string(total) +
                      " file(s) were not " + pastTense(command));
        return EXIT_FAILED;
    }
    std::string where = folder.empty() ? "" : " to " + terminalSafe(folder);
    console.detail(std::string(pastTense(command, true)) + " " + std::to_string(total) + " file(s)" + where);
    return exitCode;
}

} // namespace host
