// studio --copy-to, --move-to and --delete as a user runs them, on real files: the files end up
// where they should, questions come before replacing or deleting, and a move that cannot
// complete loses nothing.
#include "tests/endtoend/studio_run.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using studiorun::readText;
using studiorun::StudioSession;
using testing::HasSubstr;
using Strings = std::vector<std::string>;

// Gives a test its own session, in which the real program runs on files below the session's
// folder. Settings made with env or input stay in force for later runs of the same session, and
// the log of message boxes grows from run to run.
class FileCommandsCli : public testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        if (studiorun::binFolder().empty())
            GTEST_SKIP() << "STUDIO_BIN_DIR is not set";
        fs::create_directories(session.path("out"));
    }
    // Writes a file below the session folder, makes the folders on the way and returns the full
    // path. An existing file is overwritten, so a test can call it again to restore a file that a
    // run has changed or deleted.
    std::string file(const std::string &name, const std::string &content) {
        fs::create_directories(fs::path(session.path(name)).parent_path());
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the program starts.
        std::ofstream(session.path(name)) << content;
        return session.path(name);
    }
    StudioSession session;
};

TEST_F(FileCommandsCli, CopyToCopiesEveryFileAndKeepsTheOriginals) {
    std::string a = file("in/a.pc", "A"), b = file("in/b.pc", "B");
    // An older file of the same name lies in the way of the second copy.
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
    // The order matters: "no" has to find the old content intact, and "yes" then replaces it.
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
    // One question for each of the two runs. The log puts a tab between title and text and writes
    // line breaks as the characters \r\n, hence the doubled backslashes.
    EXPECT_EQ(session.messageBoxes(),
              Strings(2, "Confirm Save As\t" + target + " already exists.\\r\\nDo you want to replace it?"));
    // The save dialog remembers where it saved.
    EXPECT_THAT(readText(session.path("profile/settings.txt")),
                HasSubstr("Recent directories/SaveFile/quastelSaveFileWnd=" + session.path("out")));
}

// Unlike a copy of several files, a move of several does not replace what is already there. The
// files are handled one by one: a arrives although b fails, and one failure is enough for exit
// code 1.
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

// A rename cannot cross file systems, so the move has to copy the file and then remove the
// original. /dev/shm is normally a memory file system apart from the disk.
TEST_F(FileCommandsCli, MoveToAnotherFileSystemCopiesThenRemoves) {
    if (!fs::is_directory("/dev/shm"))
        GTEST_SKIP() << "no second file system at /dev/shm";
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path other = fs::path("/dev/shm") / ("studio-cli-move-" + std::to_string(getpid()));
    fs::create_directories(other);
    std::string content(100000, 'x');
    std::string a = file("in/a.pc", content);
    auto result = session.run({"--move-to", other.string(), a});
    // The result is read into memory and the folder removed before the first check, so a failing
    // check leaves nothing behind in /dev/shm.
    std::string moved = fs::exists(other / "a.pc") ? readText((other / "a.pc").string()) : "";
    struct stat after {};
    fs::remove_all(other);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(moved, content);
    // The moved file keeps its modification time.
    std::string b = file("in/b.pc", "B");
    // The first entry is the access time, the second the modification time. They differ, so
    // keeping the wrong one would be noticed.
    struct timespec times[2] = {{1000000000, 0}, {1300000000, 0}};
    // This check may end the test early, which is harmless here because the shared folder is gone
    // and is made again only afterwards.
    ASSERT_EQ(utimensat(AT_FDCWD, b.c_str(), times, 0), 0);
    fs::create_directories(other);
    EXPECT_EQ(session.run({"--move-to", other.string(), b}).exitCode, 0);
    // The time is looked at only if stat succeeded; the answer is kept in a variable so that the
    // cleanup can run before the check.
    bool kept = stat((other / "b.pc").c_str(), &after) == 0 && after.st_mtim.tv_sec == 1300000000;
    fs::remove_all(other);
    EXPECT_TRUE(kept);
}

TEST_F(FileCommandsCli, DeleteAsksFirst) {
    std::string a = file("a.pc", "A"), b = file("b.pc", "B");
    session.env("STUDIO_MESSAGEBOX_ANSWER", "cancel");
    // Cancelling keeps both files and counts as failure, with exit code 1.
    auto cancelled = session.run({"--delete", a, b});
    EXPECT_EQ(cancelled.exitCode, 1);
    EXPECT_TRUE(fs::exists(a) && fs::exists(b));
    session.env("STUDIO_MESSAGEBOX_ANSWER", "ok");
    auto deleted = session.run({"--delete", a, b});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_FALSE(fs::exists(a) || fs::exists(b));
    // For several files the question gives their number and then lists them one to a line; a
    // single file is named within the sentence, as the last check shows.
    std::string question = "Confirm Delete\tThis will delete the 2 selected files from your hard disk "
                           "permanently:\\r\\n" +
                           a + "\\r\\n" + b + "\\r\\nContinue?";
    // The cancelled run and the confirmed one asked the same thing, so the log holds the question
    // twice.
    EXPECT_EQ(session.messageBoxes(), (Strings{question, question}));

    // The answer "ok" set above still applies to this run.
    std::string c = file("c.pc", "C");
    EXPECT_EQ(session.run({"--delete", c}).exitCode, 0);
    EXPECT_FALSE(fs::exists(c));
    EXPECT_EQ(session.messageBoxes().back(), "Confirm Delete\tThis will delete the file " + c +
                                                 " from your hard disk permanently.\\r\\nContinue?");
}

// Without a terminal nobody can be asked: only --yes, STUDIO_MESSAGEBOX_ANSWER=ok or a yes read
// from standard input deletes.
TEST_F(FileCommandsCli, DeleteWithoutATerminalDeletesOnlyOnAnExplicitYes) {
    session.env("STUDIO_MESSAGEBOX_LOG", ""); // the terminal's boxes, as a user sees them
    std::string reply = session.path("reply.txt");
    // Nothing to read, "n" and a bare Enter all count as no. The last case gives both a "y" on
    // standard input and "cancel" in the variable: the variable wins and the file stays.
    struct Case {
        const char *stdinText; // nullptr: /dev/null
        Strings options;
        const char *answer; // STUDIO_MESSAGEBOX_ANSWER, "" for none
        bool deleted;
    } cases[] = {
        {nullptr, {}, "", false},  {"n\n", {}, "", false},         {"\n", {}, "", false},
        {"y\n", {}, "", true},     {nullptr, {"--yes"}, "", true}, {nullptr, {"-y"}, "", true},
        {nullptr, {}, "ok", true}, {"y\n", {}, "cancel", false},
    };
    for (const Case &c : cases) {
        // Written anew in each round, since an earlier case may have deleted it.
        std::string song = file("doomed.pc", "D");
        // Takes back the reply file of the round before, so that a case without text does not read
        // an old answer.
        session.input("");
        if (c.stdinText != nullptr) {
            std::ofstream(reply) << c.stdinText;
            session.input(reply);
        }
        session.env("STUDIO_MESSAGEBOX_ANSWER", c.answer);
        Strings arguments = c.options;
        arguments.insert(arguments.end(), {"--delete", song});
        auto result = session.run(arguments);
        std::string what = std::string(c.stdinText != nullptr ? c.stdinText : "(none)") + " " + c.answer;
        EXPECT_EQ(fs::exists(song), !c.deleted) << what;
        EXPECT_EQ(result.exitCode, c.deleted ? 0 : 1) << what << ": " << result.err;
        // The question is printed to standard error in each case, even when --yes or the variable
        // has already settled it.
        EXPECT_THAT(result.err, HasSubstr("[Confirm Delete] This will delete the file " + song)) << what;
        if (!c.deleted) {
            EXPECT_THAT(result.err, HasSubstr("1 of 1 file(s) were not deleted")) << what;
        }
        // The hint about --yes is expected where no answer came from anywhere: no input, no option
        // and no variable.
        if (c.stdinText == nullptr && c.options.empty() && c.answer[0] == 0) {
            EXPECT_THAT(result.err, HasSubstr("--yes answers yes")) << what;
        }
    }
    // Together with --info there is no question to answer, so --yes is refused as a wrong command
    // line with exit code 2.
    auto refused = session.run({"--yes", "--info", file("a.pc", "A")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_THAT(refused.err, HasSubstr("--yes answers the questions of --copy-to, --move-to and --delete"));
}

// "link/../f.pc" names the f.pc beside the folder the link leads to, as the kernel has it.
TEST_F(FileCommandsCli, PathsThroughLinksNameWhatTheKernelNames) {
    // Both folders hold an f.pc and a g.pc with different content, so picking the wrong folder
    // shows in the text.
    file("f.pc", "here f");
    file("g.pc", "here g");
    file("elsewhere/f.pc", "there f");
    file("elsewhere/g.pc", "there g");
    fs::create_directories(session.path("elsewhere/deep"));
    // The link leads to elsewhere/deep, so link/.. is elsewhere. Shortening the path as mere text
    // would give the session folder instead.
    fs::create_directory_symlink(session.path("elsewhere/deep"), session.path("link"));
    session.env("STUDIO_MESSAGEBOX_ANSWER", "ok");
    EXPECT_EQ(session.run({"--delete", session.path("link/../f.pc")}).exitCode, 0);
    EXPECT_FALSE(fs::exists(session.path("elsewhere/f.pc")));
    EXPECT_EQ(readText(session.path("f.pc")), "here f");
    // Here link/../.. is the session folder, which already has a g.pc, so the copy meets an
    // existing file and does not go through. Shortened as text, the target would be the folder
    // above.
    EXPECT_EQ(session.run({"--copy-to", session.path("link/../.."), session.path("link/../g.pc")}).exitCode,
              1);
    auto copied = session.run({"--copy-to", session.path("out"), session.path("link/../g.pc")});
    EXPECT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(readText(session.path("out/g.pc")), "there g");
    auto info = session.run({"--info", "--format", "tsv", session.path("link/../g.pc")});
    // The expected folder is made canonical because the session's own path may contain links too.
    EXPECT_THAT(info.out + info.err, HasSubstr(fs::canonical(session.path("elsewhere")).string() + "/g.pc"));
}

// Only "/" separates folders: "back\slash.pc" is copied and moved under its own name.
TEST_F(FileCommandsCli, ABackslashIsPartOfTheFileName) {
    // The doubled backslash is one character in the name.
    std::string odd = file("in/back\\slash.pc", "odd");
    // This is the name that would be hit if the part before the backslash were taken for a folder.
    file("out/slash.pc", "unrelated");
    auto copied = session.run({"--copy-to", session.path("out"), odd});
    EXPECT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(readText(session.path("out/back\\slash.pc")), "odd");
    EXPECT_EQ(readText(session.path("out/slash.pc")), "unrelated");
    // A fresh folder is needed, because out already holds the copy and a move does not replace
    // files.
    fs::create_directories(session.path("moved"));
    auto moved = session.run({"--move-to", session.path("moved"), odd});
    EXPECT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_EQ(readText(session.path("moved/back\\slash.pc")), "odd");
    EXPECT_FALSE(fs::exists(odd));
}

// A moved link still names the same file, and the command line says so as the window does.
TEST_F(FileCommandsCli, AMovedLinkKeepsNamingItsFile) {
    file("library/song.pc", "the song");
    fs::create_directories(session.path("in"));
    // The link's text is relative to its own folder. As in and out lie side by side, the same text
    // leads to the library from either.
    fs::create_symlink("../library/song.pc", session.path("in/link.pc"));
    auto moved = session.run({"--move-to", session.path("out"), session.path("in/link.pc")});
    EXPECT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_TRUE(fs::is_symlink(session.path("out/link.pc")));
    EXPECT_EQ(readText(session.path("out/link.pc")), "the song");
    // symlink_status looks at the name itself instead of following it, so a link left behind would
    // be found even if it led nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(session.path("in/link.pc"))));
    // Copying differs from moving: it follows the link and leaves an ordinary file with the song's
    // content.
    fs::create_symlink("../library/song.pc", session.path("in/copy.pc"));
    EXPECT_EQ(session.run({"--copy-to", session.path("out"), session.path("in/copy.pc")}).exitCode, 0);
    EXPECT_FALSE(fs::is_symlink(session.path("out/copy.pc")));
    EXPECT_EQ(readText(session.path("out/copy.pc")), "the song");
}

// Both files would land on out/x.pc. The first one given is copied and the second is left out with
// a message naming both, since copying several files replaces without asking and would lose the
// first copy.
TEST_F(FileCommandsCli, TwoFilesOfOneNameAreNotCopiedOverEachOther) {
    std::string first = file("a/x.pc", "first"), second = file("b/x.pc", "second");
    auto result = session.run({"--copy-to", session.path("out"), first, second});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr(second + " was not copied: " + first + " has the same name"));
    EXPECT_THAT(result.err, HasSubstr("1 of 2 file(s) were not copied"));
    EXPECT_EQ(readText(session.path("out/x.pc")), "first");
    // The same file given twice is one file.
    fs::create_directories(session.path("again"));
    // The second spelling leads to the same file, so it is dropped as a repeat and not reported as
    // a clash; one file is counted and the run succeeds.
    auto twice = session.run({"-v", "--copy-to", session.path("again"), first, session.path("a/../a/x.pc")});
    EXPECT_EQ(twice.exitCode, 0) << twice.err;
    EXPECT_THAT(twice.out + twice.err, HasSubstr("Copied 1 file(s)"));
}

TEST_F(FileCommandsCli, MovingOneFileOntoAnExistingNameAsksNothing) {
    std::string a = file("in/a.pc", "mine");
    std::string taken = file("out/a.pc", "theirs");
    // A "yes" lies ready, so if the program did ask before replacing, the target would change and
    // the checks below would fail.
    session.env("STUDIO_MESSAGEBOX_ANSWER", "yes");
    auto result = session.run({"--move-to", session.path("out"), a});
    EXPECT_EQ(result.exitCode, 1);
    // The one box is an error, not a question. For a single file it names the path, where a move
    // of several gives a count.
    EXPECT_EQ(session.messageBoxes(),
              Strings{"Error\t" + taken + " already exists, so the file was not moved."});
    EXPECT_EQ(readText(a), "mine");
    EXPECT_EQ(readText(taken), "theirs");
}

TEST_F(FileCommandsCli, WrongInputsAreRefused) {
    std::string a = file("a.pc", "A");
    // Exit code 2 stands for a command line that is wrong in itself, such as missing files or
    // options that exclude each other; 1 stands for a well-formed one whose paths turn out
    // unusable.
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
    // After all the refusals the file and the folder are still there, including those that were
    // named to --delete.
    EXPECT_EQ(readText(a), "A");
    EXPECT_TRUE(fs::is_directory(session.path("out")));
}

} // namespace
