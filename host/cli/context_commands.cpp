// The file commands of the command line, through the context-command services.
#include "host/cli/context_commands.h"

#include "host/api/context_commands.h"
#include "host/cli/terminal_message_box.h"
#include "host/cli/terminal_text.h"
#include "platform/dialog/file_dialog.h"
#include "platform/files/resolved_path.h"

#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;

// One file and what must be true of it afterwards.
struct FileTask {
    std::string path;   // absolute, its folder resolved as the kernel does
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

// Whether the name is there, also as a symbolic link that names nothing.
bool nameExists(const std::string &path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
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
        return !nameExists(task.path) && exists(task.target);
    default:
        return !nameExists(task.path);
    }
}

const char *pastTense(Command command, bool capital = false) {
    if (command == Command::copyTo)
        return capital ? "Copied" : "copied";
    return command == Command::moveTo ? (capital ? "Moved" : "moved") : (capital ? "Deleted" : "deleted");
}

// Clears the dialogs' destination, and the yes to every question, however the command ends.
struct DestinationGuard {
    DestinationGuard(const std::string &folder, bool yes) {
        platform::setDialogDestination(folder.c_str());
        answerQuestionsYes(yes);
    }
    ~DestinationGuard() {
        platform::setDialogDestination(nullptr);
        answerQuestionsYes(false);
    }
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
        // The folder as the kernel reaches it ("." makes the whole path resolved).
        folder = platform::resolvedPath(options.destination + "/.");
    }
    int exitCode = EXIT_OK;
    std::vector<FileTask> tasks;
    std::vector<std::string> names;
    std::set<std::string> given;
    std::map<std::string, std::string> targetOf; // target -> the input that goes there
    int total = 0;
    for (const std::string &input : options.inputs) {
        FileTask task;
        task.path = platform::resolvedPath(input);
        // The same file given twice is one file.
        if (!given.insert(task.path).second)
            continue;
        total++;
        if (!fs::is_regular_file(task.path, code)) {
            console.error(fs::is_directory(task.path, code) ? terminalSafe(input) + " is a folder, not a file"
                                                            : "no such file: " + terminalSafe(input));
            exitCode = EXIT_FAILED;
            continue;
        }
        if (!folder.empty()) {
            task.target = (fs::path(folder) / fs::path(task.path).filename()).string();
            task.targetExisted = exists(task.target, &task.targetInode);
            // Two files of one name would end as one: the first goes, the second is refused.
            auto [first, fresh] = targetOf.emplace(task.target, input);
            if (!fresh) {
                console.error(terminalSafe(input) + " was not " + pastTense(command) + ": " +
                              terminalSafe(first->second) + " has the same name and goes to " +
                              terminalSafe(task.target));
                exitCode = EXIT_FAILED;
                continue;
            }
        }
        names.push_back("file:" + task.path);
        tasks.push_back(task);
    }
    if (tasks.empty())
        return EXIT_FAILED;

    ContextCommandRun run;
    {
        DestinationGuard destination(folder, options.yes);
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
