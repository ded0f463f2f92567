// Test fixture support: assertion boxes are answered "cancel" and logged to a temporary file, and
// each test gets a fresh temporary folder and STUDIO_PROFILE.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class AssertionLog {
  public:
    AssertionLog();
    ~AssertionLog();
    AssertionLog(const AssertionLog &) = delete;
    AssertionLog &operator=(const AssertionLog &) = delete;

    // Every box logged since construction or the last clear(), as "<caption>\t<text>" with CR and LF
    // written as \r and \n.
    std::vector<std::string> boxes() const;
    // Texts of the "Assertion failed" boxes only, with "\n" as real line breaks.
    std::vector<std::string> assertions() const;
    void clear();

    const std::filesystem::path &folder() const { return temporaryFolder; }

  private:
    std::filesystem::path temporaryFolder;
    std::filesystem::path logPath;
};

// The text an assertion box shows for these parts (the expected form).
std::string assertionText(const std::string &expression, const std::string &file, int line,
                          const char *message = nullptr);
