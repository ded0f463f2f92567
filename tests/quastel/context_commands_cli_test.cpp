// studio --copy-to, --move-to and --delete as a user runs them, on real files: the files end up
// where they should, questions come before replacing or deleting, and a move that cannot
// complete loses nothing.
#include "tests/endtoend/studio_run.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using studiorun::readText;
using studiorun::StudioSession;
using testing::HasSubstr;
using Strings = std::vector<std::string>;

class FileCommandsCli : public testing::Test {
  protected:
    void SetUp() override {
        if (studiorun::binFolder().empty())
            GTEST_SKIP() << "STUDIO_BIN_DIR is not set";
        fs::create_directories(session.path("out"));
    }
    std::string file(const std::string &name, const std::string &content) {
        fs::create_directories(fs::path(session.path(name)).parent_path());
        std::ofstream(session.path(name)) << content;
        return session.path(name);
    }
    StudioSession session;
};

TEST_F(FileCommandsCli, CopyToCopiesEveryFileAndKeepsTheOriginals) {
    std::string a = file("in/a.pc", "A"), b = file("in/b.pc", "B");
    file("out/b.pc", "old b");
    auto result = session.run({"--copy-to", session.path("out"), a, b});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readText(session.path("out/a.pc")), "A");
    EXPECT_EQ(readText(session.path("out/b.pc")), "B"); // several files replace without asking
    EXPECT_EQ(readText(a), "A");
    EXPECT_TRUE(session.messageBoxes().empty());
}

TEST_F(FileCommandsCli, CopyingOneFileOverAnotherAsksFirst) {
    std::string a = file("in/a.pc", "new");
    std::string target = file("out/a.pc", "old");
    struct Case {
        const char *answer;
        int exitCode;
        const char *after;
    } cases[] = {{"no", 1, "old"}, {"yes", 0, "new"}};
    for (const Case &c : cases) {
        session.env("STUDIO_MESSAGEBOX_ANSWER", c.answer);
        auto result = session.run({"--copy-to", session.path("out"), a});
        EXPECT_EQ(result.exitCode, c.exitCode) << c.answer << ": " << result.err;
        EXPECT_EQ(readText(target), c.after) << c.answer;
    }
    EXPECT_EQ(session.messageBoxes(),
              Strings(2, "Confirm Save As\t" + target + " already exists.\\r\\nDo you want to replace it?"));
    // The save dialog remembers where it saved.
    EXPECT_THAT(readText(session.path("profile/settings.txt")),
                HasSubstr("Recent directories/SaveFile/quastelSaveFileWnd=" + session.path("out")));
}

TEST_F(FileCommandsCli, MoveToMovesWhatItCanAndLosesNothing) {
    std::string a = file("in/a.pc", "A"), b = file("in/b.pc", "B");
    file("out/b.pc", "another b");
    auto result = session.run({"--move-to", session.path("out"), a, b});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("1 of 2 file(s) were not moved"));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(readText(session.path("out/a.pc")), "A");
    // b would have replaced a file: both stay as they were.
    EXPECT_EQ(readText(b), "B");
    EXPECT_EQ(readText(session.path("out/b.pc")), "another b");
    EXPECT_EQ(session.messageBoxes(), Strings{"Error\t1 of the files could not be moved."});
}

TEST_F(FileCommandsCli, MoveToAnotherFileSystemCopiesThenRemoves) {
    if (!fs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no second file system at /dev/shm";
    fs::path other = fs::path("/dev/shm") / ("studio-cli-move-" + std::to_string(getpid()));
    fs::create_directories(other);
    std::string content(100000, 'x');
    std::string a = file("in/a.pc", content);
    auto result = session.run({"--move-to", other.string(), a});
    std::string moved = fs::exists(other / "a.pc") ? readText((other / "a.pc").string()) : "";
    fs::remove_all(other);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(moved, content);
}

TEST_F(FileCommandsCli, DeleteAsksFirst) {
    std::string a = file("a.pc", "A"), b = file("b.pc", "B");
    session.env("STUDIO_MESSAGEBOX_ANSWER", "cancel");
    auto cancelled = session.run({"--delete", a, b});
    EXPECT_EQ(cancelled.exitCode, 1);
    EXPECT_TRUE(fs::exists(a) && fs::exists(b));
    session.env("STUDIO_MESSAGEBOX_ANSWER", "ok");
    auto deleted = session.run({"--delete", a, b});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_FALSE(fs::exists(a) || fs::exists(b));
    std::string question = "Confirm Delete\tThis will delete the 2 selected files from your hard disk "
                           "permanently.\\r\\nContinue?";
    EXPECT_EQ(session.messageBoxes(), (Strings{question, question}));

    std::string c = file("c.pc", "C");
    EXPECT_EQ(session.run({"--delete", c}).exitCode, 0);
    EXPECT_FALSE(fs::exists(c));
    EXPECT_EQ(session.messageBoxes().back(),
              "Confirm Delete\tThis will delete the file from your hard disk permanently.\\r\\nContinue?");
}

TEST_F(FileCommandsCli, WrongInputsAreRefused) {
    std::string a = file("a.pc", "A");
    struct Case {
        Strings arguments;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--delete"}, 2, "need the files to work on"},
        {{"--copy-to", session.path("missing"), a}, 1, "does not exist"},
        {{"--move-to", session.path("out"), session.path("gone.pc")}, 1, "no such file"},
        {{"--delete", session.path("out")}, 1, "is a folder, not a file"},
        {{"--delete", "--info", a}, 2, "cannot be combined"},
    };
    for (const Case &c : cases) {
        auto result = session.run(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments[0] << ": " << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
    EXPECT_EQ(readText(a), "A");
    EXPECT_TRUE(fs::is_directory(session.path("out")));
}

} // namespace
