/*
 * Points the message box environment variables at a private temporary folder while one object
 * lives, then reads back what was logged there. The constructor sets the variables and the
 * destructor unsets them and deletes the folder, so a second object alive at the same time would
 * take over the settings of the first. The readers open the file afresh on each call, and
 * assertions() filters and unescapes what boxes() returns.
 */
#include "tests/runtime/assertion_log.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace {

std::string unescape(const std::string &text) {
    std::string result;
    for (size_t i = 0; i < text.size(); i++) {
        // Any other backslash, or one that ends the text, is kept as it stands.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
            result += text[i + 1] == 'n' ? '\n' : '\r';
            i++;
        } else {
            result += text[i];
        }
    }
    return result;
}

} // namespace

AssertionLog::AssertionLog() {
    static std::atomic<int> counter{0};
    temporaryFolder = std::filesystem::temp_directory_path() /
                      ("runtime-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // A process id can come round again, so leftovers under the same name are dropped first.
    std::filesystem::remove_all(temporaryFolder);
    std::filesystem::create_directories(temporaryFolder / "profile");
    logPath = temporaryFolder / "messageboxes.log";
    setenv("STUDIO_MESSAGEBOX_LOG", logPath.c_str(), 1);
    setenv("STUDIO_MESSAGEBOX_ANSWER", "cancel", 1);
    setenv("STUDIO_PROFILE", (temporaryFolder / "profile").c_str(), 1);
}

AssertionLog::~AssertionLog() {
    unsetenv("STUDIO_MESSAGEBOX_LOG");
    unsetenv("STUDIO_MESSAGEBOX_ANSWER");
    // The overload with an error code does not throw on a failed removal, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(temporaryFolder, ignored);
}

std::vector<std::string> AssertionLog::boxes() const {
    std::vector<std::string> lines;
    // If no box was logged the file may not exist; the loop then ends at once and the result is
    // empty.
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> AssertionLog::assertions() const {
    std::vector<std::string> texts;
    const std::string caption = "Assertion failed\t";
    for (const std::string &line : boxes())
        if (line.compare(0, caption.size(), caption) == 0)
            texts.push_back(unescape(line.substr(caption.size())));
    return texts;
}

void AssertionLog::clear() {
    std::ofstream truncate(logPath, std::ios::trunc);
}

std::string assertionText(const std::string &expression, const std::string &file, int line,
                          const char *message) {
    std::string text;
    if (message != nullptr)
        text = std::string("\"") + message + "\"\n";
    return text + "Expression: " + expression + "\nFile: " + file + "\nLine: " + std::to_string(line);
}
