// Copy, move and delete of one and many items on temporary folders, through the dispatch
// convention: the files on disk, the playlists, the host's notices and the texts of the boxes.
#include "platform/messagebox/message_box.h"
#include "quastel/commands/file_system_context_command.h"
#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "tests/quastel/quastel_host.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using quasteltest::ItemList;
using quasteltest::QuastelHost;
using Strings = std::vector<std::string>;

// The answers a test puts into messageBoxAnswer before a delete: with OK the command goes on, with
// CANCEL the files stay.
constexpr int32_t OK = 1, CANCEL = 2;

// Each test gets a fresh host with its own temporary folder, playlists and dialog answers. A test
// sets up files and answers first, then calls run, then looks at the disk and at what the host
// recorded.
class FileCommands : public testing::Test {
  protected:
    // Runs the command of that index on the names.
    void run(int32_t index, const Strings &names) {
        // The list lives on the stack until run returns, so the command must be finished with it
        // by then. As ASSERT_EQ leaves only the function it stands in, a refused testItem skips
        // onCommand but the test itself goes on to its own checks.
        ItemList items(names);
        Dispatchable *list = &items;
        ASSERT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::testItem, 0, list, "File system"), 1);
        dispatchSend(&command, ContextCmdCode::onCommand, list, index);
    }
    // Returns the path of the written file. The tests rely on writeText making the folders of a
    // name such as "in/sub/b.pc", since they don't create "in" themselves.
    std::string song(const std::string &name, const std::string &content = "song") {
        return host->folder.writeText(name, content);
    }
    // Local files stand in the item list and in the playlists under this form, while the boxes
    // show the bare path. Stream names are passed to run without it.
    static std::string item(const std::string &path) { return "file:" + path; }

    // The order of these two members matters: the host installs itself in its constructor, so it
    // is in place before the command is built, and it is destroyed after the command.
    std::unique_ptr<QuastelHost> host = std::make_unique<QuastelHost>();
    FileSystemContextCommand command;
    // The index sent with onCommand picks the command, so these values have to follow the order in
    // which FileSystemContextCommand counts its commands.
    static constexpr int32_t copy = 0, move = 1, remove = 2;
};

TEST_F(FileCommands, CopyOneAsksWhereAndRemembersTheFolder) {
    std::string source = song("in/a.pc", "frames");
    std::string target = host->folder.path("out/copy.pc");
    fs::create_directories(host->folder.path("out"));
    // Taken before the run and compared after it, because the dialog must leave the working
    // directory of the process where it was.
    fs::path before = fs::current_path();
    host->answerDialogs({target});
    run(copy, {item(source)});
    EXPECT_EQ(support::readText(target), "frames");
    EXPECT_TRUE(fs::exists(source));
    EXPECT_TRUE(host->boxes().empty());
    // What is stored is the folder of the chosen target, "out", and not "in", where the source
    // lies.
    EXPECT_EQ(host->privateStrings["Recent directories/SaveFile/quastelSaveFileWnd"],
              host->folder.path("out"));
    EXPECT_EQ(fs::current_path(), before);
    // The dialog is bracketed as modal for the host.
    int entered = host->firstIndexOf(HostApiCode::enterModalDialog);
    // firstIndexOf gives -1 for a call that never came. Without this check a leaveModalDialog
    // alone would pass the next comparison.
    EXPECT_GE(entered, 0);
    EXPECT_GT(host->firstIndexOf(HostApiCode::leaveModalDialog), entered);
    // A copy changes no playlist and tells the host nothing.
    EXPECT_TRUE(host->events.empty());
}

// The remembered folder points to "elsewhere", which is never created, so the copy can turn up in
// "in" only if the folder of the source wins over the remembered one.
TEST_F(FileCommands, SaveDialogOfALocalFileOpensInItsFolder) {
    std::string source = song("in/a.pc");
    host->privateStrings["Recent directories/SaveFile/quastelSaveFileWnd"] = host->folder.path("elsewhere");
    // A bare name lands in the folder the dialog opened in.
    host->answerDialogs({"b.pc"});
    run(copy, {item(source)});
    EXPECT_TRUE(fs::exists(host->folder.path("in/b.pc")));
}

// The counterpart of the test above: a stream has no local folder to open in, so the remembered
// one is used and the bare answer "song.pc" lands there.
TEST_F(FileCommands, CopyOfAStreamUsesTheRememberedFolder) {
    fs::create_directories(host->folder.path("remembered"));
    host->privateStrings["Recent directories/SaveFile/quastelSaveFileWnd"] = host->folder.path("remembered");
    std::string stream(3000, 'x');
    host->files["http://example.org/song.pc"] = stream;
    host->answerDialogs({"song.pc"});
    run(copy, {"http://example.org/song.pc"});
    EXPECT_EQ(support::readText(host->folder.path("remembered/song.pc")), stream);
    // Each file the command opened through the host must be closed again, also after a successful
    // copy.
    EXPECT_EQ(host->openFiles(), 0);
    EXPECT_TRUE(host->boxes().empty());
}

// Two ways to fail with one text: a local file that doesn't exist and a stream the host has no
// content for. Both runs get past the dialog, so each uses up one answer.
TEST_F(FileCommands, CopyOneFailureIsReported) {
    host->answerDialogs({host->folder.path("copy.pc"), host->folder.path("copy2.pc")});
    run(copy, {item(host->folder.path("missing.pc"))});
    run(copy, {"http://example.org/unreachable.pc"});
    // With parentheses this is the count constructor: two strings of the same text, one for each
    // run.
    EXPECT_EQ(host->boxes(), Strings(2, "Error: The file could not be copied."));
    EXPECT_EQ(host->messageBoxes[0].flags, 1);
}

TEST_F(FileCommands, CancellingDoesNothingAndShowsNothing) {
    std::string a = song("a.pc"), b = song("b.pc");
    // Empty answers cancel the save dialog (copy, move of one) and the folder picker (of many).
    host->answerDialogs({"", "", "", ""});
    run(copy, {item(a)});
    run(move, {item(a)});
    run(copy, {item(a), item(b)});
    run(move, {item(a), item(b)});
    // Delete asks through the host's message box and not through a dialog, so it takes no line
    // from the answers; the four empty ones belong to the four runs above.
    host->messageBoxAnswer = CANCEL;
    run(remove, {item(a)});
    run(remove, {item(a), item(b)});
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(fs::exists(b));
    // Only the two delete questions show up, so the cancelled copies and moves gave no message.
    // One file is named within the sentence, several are listed by path on lines of their own.
    EXPECT_EQ(host->boxes(),
              (Strings{"Confirm Delete: This will delete the file " + a +
                           " from your hard disk permanently.\r\nContinue?",
                       "Confirm Delete: This will delete the 2 selected files from your hard disk "
                       "permanently:\r\n" +
                           a + "\r\n" + b + "\r\nContinue?"}));
    EXPECT_TRUE(host->events.empty());
    EXPECT_TRUE(host->privateStrings.empty());
}

// Both playlists hold the file, at position 1 of three and as the only entry. The entry "A.pc"
// differs from it in case alone and has to stay, as names are compared with case.
TEST_F(FileCommands, MoveOneRenamesItsEntriesInEveryPlaylist) {
    std::string source = song("a.pc");
    std::string target = host->folder.path("moved.pc");
    std::string old = item(source), renamed = item(target);
    host->playlists.lists = {{"file:/x.pc", old, item(host->folder.path("A.pc"))}, {old}};
    host->answerDialogs({target});
    run(move, {old});
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(support::readText(target), "song");
    EXPECT_EQ(host->playlists.lists[0], (Strings{"file:/x.pc", renamed, item(host->folder.path("A.pc"))}));
    EXPECT_EQ(host->playlists.lists[1], Strings{renamed});
    // The new name is announced first and the old one withdrawn last, with the playlists changed
    // in between. insertEntry puts the entry after the given position: the one removed at 1 is
    // inserted after 0 and so is back at 1, and the one removed at 0 goes after -1, which is the
    // front.
    EXPECT_EQ(host->events, (Strings{"2710 " + renamed, "remove 0 1", "insert 0 0 " + renamed, "remove 1 0",
                                     "insert 1 -1 " + renamed, "2715 " + old}));
    EXPECT_TRUE(host->boxes().empty());
    // One command takes the playlist service once, however many playlists it changes.
    EXPECT_EQ(host->playlistServicesTaken, 1);
    EXPECT_TRUE(host->claimed.empty()); // the playlist service was given back
}

// The target's folder doesn't exist, so the move itself fails. The empty event list shows that
// playlists and notices are touched only once the file has really moved.
TEST_F(FileCommands, MoveOneThatFailsLeavesEverythingAsItWas) {
    std::string source = song("a.pc");
    host->playlists.lists = {{item(source)}};
    host->answerDialogs({host->folder.path("no/such/folder/a.pc")});
    run(move, {item(source)});
    EXPECT_EQ(host->boxes(), Strings{"Error: The file could not be moved."});
    EXPECT_TRUE(fs::exists(source));
    EXPECT_EQ(host->playlists.lists[0], Strings{item(source)});
    EXPECT_TRUE(host->events.empty());
}

// No dialog answers are given and OK is preset, so only the refusal keeps the delete from going
// on. The boxes hold no delete question: the scheme is checked before the user is asked.
TEST_F(FileCommands, MoveAndDeleteRefuseOtherSchemes) {
    host->messageBoxAnswer = OK;
    run(move, {"http://example.org/a.pc"});
    run(remove, {"http://example.org/a.pc"});
    EXPECT_EQ(host->boxes(), (Strings{"Error: Move to can only move local files.",
                                      "Error: Delete can only delete local files."}));
    EXPECT_EQ(host->firstIndexOf(HostApiCode::fileMove), -1);
    EXPECT_EQ(host->firstIndexOf(HostApiCode::fileRemove), -1);
}

TEST_F(FileCommands, DeleteOneRemovesEveryEntryOfTheFile) {
    std::string source = song("a.pc");
    std::string name = item(source);
    host->playlists.lists = {{name, name, "file:/b.pc", name}};
    host->messageBoxAnswer = OK;
    run(remove, {name});
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(host->playlists.lists[0], Strings{"file:/b.pc"});
    // Positions shift with each removal. From name, name, b, name the first two go at 0 each; then
    // b stands at 0 and the last name at 1. The notice comes before the playlist changes here,
    // while a move sends it after them.
    EXPECT_EQ(host->events, (Strings{"2715 " + name, "remove 0 0", "remove 0 0", "remove 0 1"}));
    EXPECT_EQ(host->messageBoxes[0].flags, 3);
    EXPECT_EQ(host->messageBoxes.size(), 1u);
}

// The question is shown first, so the error is the last box. The entry stays in the playlist
// because the file was not deleted.
TEST_F(FileCommands, DeleteOneFailureIsReported) {
    std::string name = item(host->folder.path("missing.pc"));
    host->playlists.lists = {{name}};
    host->messageBoxAnswer = OK;
    run(remove, {name});
    EXPECT_EQ(host->boxes().back(), "Error: The file could not be deleted.");
    EXPECT_EQ(host->playlists.lists[0], Strings{name});
}

// One picker answer serves all five items. The ftp item and the missing file fail without stopping
// the others, which gives the 2 in the box. "in/sub/b.pc" arrives as "out/b.pc": subfolders of the
// source are not rebuilt.
TEST_F(FileCommands, CopyManyCopiesFilesAndStreamsAndCountsTheRest) {
    std::string a = song("in/a.pc", "A"), b = song("in/sub/b.pc", "B");
    fs::create_directories(host->folder.path("out"));
    host->files["http://example.org/s.pc"] = "S";
    host->answerDialogs({host->folder.path("out")});
    run(copy, {item(a), "ftp://example.org/f.pc", item(b), "http://example.org/s.pc",
               item(host->folder.path("gone.pc"))});
    EXPECT_EQ(support::readText(host->folder.path("out/a.pc")), "A");
    EXPECT_EQ(support::readText(host->folder.path("out/b.pc")), "B");
    EXPECT_EQ(support::readText(host->folder.path("out/s.pc")), "S");
    EXPECT_FALSE(fs::exists(host->folder.path("out/f.pc")));
    EXPECT_EQ(host->boxes(), Strings{"Error: 2 of the files could not be copied."});
}

TEST_F(FileCommands, CopyManyOverwritesWithoutAsking) {
    std::string a = song("in/a.pc", "new"), b = song("in/b.pc", "B");
    song("out/a.pc", "old");
    // The picker's answer ends in a slash here, and the files must still land directly in "out".
    host->answerDialogs({host->folder.path("out") + "/"});
    run(copy, {item(a), item(b)});
    EXPECT_EQ(support::readText(host->folder.path("out/a.pc")), "new");
    EXPECT_TRUE(host->boxes().empty());
}

TEST_F(FileCommands, MoveManyMovesEachItemOnItsOwn) {
    std::string a = song("in/a.pc"), b = song("in/b.pc");
    song("out/b.pc", "already there");
    std::string out = host->folder.path("out");
    // The playlists list the files in opposite order, so the new name of a has to appear at 0 in
    // one and at 1 in the other. An entry merely appended or put in front would show in one of
    // them.
    host->playlists.lists = {{item(a), item(b)}, {item(b), item(a)}};
    host->answerDialogs({out});
    run(move, {item(a), item(b), "http://example.org/s.pc"});
    // a moves; b would replace a file of the same name, so it stays; the stream is not local.
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(out + "/a.pc"));
    EXPECT_TRUE(fs::exists(b));
    EXPECT_EQ(support::readText(out + "/b.pc"), "already there");
    EXPECT_EQ(host->playlists.lists[0], (Strings{item(out + "/a.pc"), item(b)}));
    EXPECT_EQ(host->playlists.lists[1], (Strings{item(b), item(out + "/a.pc")}));
    EXPECT_EQ(host->boxes(), Strings{"Error: 2 of the files could not be moved."});
    EXPECT_EQ(host->playlistServicesTaken, 1);
    EXPECT_TRUE(host->claimed.empty());
}

// The stream counts among the 3 files of the question and is listed there by its full name, though
// it can't be deleted; it is reported afterwards as the 1 that failed.
TEST_F(FileCommands, DeleteManyAsksOnceWithTheCount) {
    std::string a = song("a.pc"), b = song("b.pc");
    host->playlists.lists = {{item(a), item(b), "file:/c.pc"}};
    host->messageBoxAnswer = OK;
    run(remove, {item(a), item(b), "http://example.org/s.pc"});
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_EQ(host->playlists.lists[0], Strings{"file:/c.pc"});
    EXPECT_EQ(host->boxes(), (Strings{"Confirm Delete: This will delete the 3 selected files from your hard "
                                      "disk permanently:\r\n" +
                                          a + "\r\n" + b + "\r\nhttp://example.org/s.pc\r\nContinue?",
                                      "Error: 1 of the files could not be deleted."}));
    EXPECT_EQ(host->playlistServicesTaken, 1);
}

// A question about many files names the first five and counts the rest; the same file given
// twice (here also as "x/../a.pc") is one file.
TEST_F(FileCommands, DeleteQuestionNamesTheFilesEachOnce) {
    // Nine names go in: seven songs, s0 once more by way of "x/..", and s1 repeated. Seven
    // distinct files remain, of which five are listed and 7 - 5 = 2 counted.
    Strings names;
    std::string listed;
    for (int i = 0; i < 7; i++) {
        std::string path = song("s" + std::to_string(i) + ".pc");
        names.push_back(item(path));
        if (i < 5)
            listed += path + "\r\n";
    }
    // On Linux a path through "x/.." leads to the file only if the folder x exists.
    fs::create_directories(host->folder.path("x"));
    names.push_back(item(host->folder.path("x/../s0.pc")));
    names.push_back(names[1]);
    host->messageBoxAnswer = CANCEL;
    run(remove, names);
    EXPECT_EQ(host->boxes(), Strings{"Confirm Delete: This will delete the 7 selected files from your hard "
                                     "disk permanently:\r\n" +
                                     listed + "and 2 more\r\nContinue?"});
    // Two equal names shrink to one file, so the question has the wording for a single file.
    run(remove, {names[0], names[0]});
    EXPECT_EQ(host->boxes().back(), "Confirm Delete: This will delete the file " +
                                        host->folder.path("s0.pc") +
                                        " from your hard disk permanently.\r\nContinue?");
    EXPECT_TRUE(fs::exists(host->folder.path("s0.pc")));
}

// On Linux only "/" separates folders: "back\slash.pc" is one file's name.
TEST_F(FileCommands, ABackslashIsPartOfTheFileName) {
    std::string odd = song("in/back\\slash.pc", "odd"), other = song("in/b.pc", "B");
    // A decoy: if the name were cut at the backslash, the copy would overwrite this file.
    song("out/slash.pc", "unrelated");
    host->answerDialogs({host->folder.path("out"), host->folder.path("moved")});
    run(copy, {item(odd), item(other)});
    EXPECT_EQ(support::readText(host->folder.path("out/back\\slash.pc")), "odd");
    EXPECT_EQ(support::readText(host->folder.path("out/slash.pc")), "unrelated");
    // The second picker answer was written ahead of time; its folder only has to exist when the
    // move runs.
    fs::create_directories(host->folder.path("moved"));
    run(move, {item(odd), item(other)});
    EXPECT_EQ(support::readText(host->folder.path("moved/back\\slash.pc")), "odd");
    EXPECT_TRUE(host->boxes().empty());
}

// Two files of one name copied into one folder: the first is copied, the second refused (it would
// replace the first one's copy).
TEST_F(FileCommands, CopyManyNeverWritesOneNameTwice) {
    std::string first = song("a/x.pc", "first"), second = song("b/x.pc", "second");
    fs::create_directories(host->folder.path("out"));
    host->answerDialogs({host->folder.path("out")});
    run(copy, {item(first), item(second)});
    EXPECT_EQ(support::readText(host->folder.path("out/x.pc")), "first");
    EXPECT_EQ(host->boxes(), Strings{"Error: 1 of the files could not be copied."});
}

// Kept outside the test because the observer is a lambda without captures and can't reach local
// variables. For the same reason it is reset before use.
int platformQuestions = 0;

// A move never replaces a file: choosing an existing one asks nothing and says what happened.
TEST_F(FileCommands, MoveOneOntoAnExistingNameAsksNothingAndSaysSo) {
    std::string source = song("a.pc", "mine");
    std::string taken = song("out/taken.pc", "theirs");
    host->playlists.lists = {{item(source)}};
    host->answerDialogs({taken});
    platformQuestions = 0;
    platform::setMessageBoxObserver([](const char *, const char *, unsigned, void *) { platformQuestions++; },
                                    nullptr);
    run(move, {item(source)});
    // The observer is process-wide state and is taken out again before the checks, so that it
    // doesn't count boxes of later tests.
    platform::setMessageBoxObserver(nullptr, nullptr);
    EXPECT_EQ(platformQuestions, 0);
    EXPECT_EQ(host->boxes(), Strings{"Error: " + taken + " already exists, so the file was not moved."});
    EXPECT_EQ(support::readText(source), "mine");
    EXPECT_EQ(support::readText(taken), "theirs");
    EXPECT_EQ(host->playlists.lists[0], Strings{item(source)});
    // The taken name is noticed before the host is asked to move anything.
    EXPECT_EQ(host->firstIndexOf(HostApiCode::fileMove), -1);
}

// Sends onCommand directly, since run would build a list of the default type and stop at testItem.
// With OK preset, a delete that got through would remove the file and fail the test.
TEST_F(FileCommands, ListsOfAnotherTypeNeverReachTheCommands) {
    std::string a = song("a.pc");
    ItemList other({item(a)}, "DD_Other");
    host->messageBoxAnswer = OK;
    Dispatchable *list = &other;
    dispatchSend(&command, ContextCmdCode::onCommand, list, int32_t{remove});
    EXPECT_TRUE(fs::exists(a));
    EXPECT_TRUE(host->boxes().empty());
}

} // namespace
