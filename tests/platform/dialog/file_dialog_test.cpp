// The file dialogs without a window system: scripted answers, a preset destination, the question
// before replacing a file, and the terminal form when no one can answer.
#include "platform/dialog/file_dialog.h"
#include "tests/support/temporary_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using support::TemporaryFolder;

// Sets the variables for one test and removes them again.
class Environment {
  public:
    void set(const char *name, const std::string &value) {
        setenv(name, value.c_str(), 1);
        names.push_back(name);
    }
    ~Environment() {
        for (const char *name : names)
            unsetenv(name);
        platform::setDialogDestination(nullptr);
    }

  private:
    std::vector<const char *> names;
};

platform::SaveRequest saveRequest(const std::string &folder, const std::string &name) {
    platform::SaveRequest request;
    request.filter = "Songs (*.pc)\0*.pc\0";
    request.defaultExtension = "pc";
    request.initialFolder = folder;
    request.defaultFileName = name;
    return request;
}

TEST(FileDialog, ScriptedAnswersAreTakenLineByLine) {
    TemporaryFolder folder;
    Environment environment;
    environment.set("STUDIO_DIALOG_ANSWERS",
                    folder.writeText("answers.txt", "/music\trecurse=1\n\n/music/a.pc\nb.pc\n"));
    platform::FolderRequest picker;
    picker.checkBoxText = "Recurse subdirectories";
    platform::FolderChoice first = platform::chooseFolder(picker);
    EXPECT_TRUE(first.chosen);
    EXPECT_EQ(first.folder, "/music");
    EXPECT_TRUE(first.checked);
    platform::FolderChoice cancelled = platform::chooseFolder(picker);
    EXPECT_FALSE(cancelled.chosen);
    EXPECT_EQ(platform::chooseSaveFile(saveRequest("", "a.pc")), "/music/a.pc");
    // A bare name is in the folder the dialog opened in.
    EXPECT_EQ(platform::chooseSaveFile(saveRequest("/songs", "x.pc")), "/songs/b.pc");
    // Past the last line every dialog is cancelled.
    EXPECT_EQ(platform::chooseSaveFile(saveRequest("/songs", "x.pc")), "");
    EXPECT_FALSE(platform::chooseFolder(picker).chosen);
}

TEST(FileDialog, APresetDestinationAnswersBothDialogs) {
    Environment environment;
    platform::setDialogDestination("/target");
    platform::FolderRequest picker;
    picker.checked = true;
    picker.checkBoxText = "Recurse subdirectories";
    platform::FolderChoice choice = platform::chooseFolder(picker);
    EXPECT_TRUE(choice.chosen);
    EXPECT_EQ(choice.folder, "/target");
    EXPECT_TRUE(choice.checked);
    EXPECT_EQ(platform::chooseSaveFile(saveRequest("/songs", "a.pc")), "/target/a.pc");
    // The default extension is added to a name without one.
    EXPECT_EQ(platform::chooseSaveFile(saveRequest("/songs", "a")), "/target/a.pc");
}

TEST(FileDialog, ReplacingAFileIsAskedFirst) {
    TemporaryFolder folder;
    std::string existing = folder.writeText("a.pc", "x");
    Environment environment;
    environment.set("STUDIO_MESSAGEBOX_LOG", folder.path("boxes.txt"));
    platform::setDialogDestination(folder.folder().c_str());
    struct Case {
        const char *answer;
        std::string chosen;
    } cases[] = {{"yes", existing}, {"no", ""}, {"ok", ""} /* not a button: the default, no */};
    for (const Case &c : cases) {
        environment.set("STUDIO_MESSAGEBOX_ANSWER", c.answer);
        EXPECT_EQ(platform::chooseSaveFile(saveRequest("", "a.pc")), c.chosen) << c.answer;
    }
    std::vector<std::string> boxes = support::readLines(folder.path("boxes.txt"));
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Confirm Save As\t" + existing + " already exists.\\r\\nDo you want to replace it?");
}

TEST(FileDialog, OnTheTerminalWithoutAnyoneToAskTheDialogsCancel) {
    // The test's stdin is no terminal (ctest runs it without one).
    if (isatty(0))
        GTEST_SKIP() << "stdin is a terminal";
    platform::FolderRequest picker;
    picker.checked = true;
    picker.checkBoxText = "Recurse subdirectories";
    platform::FolderChoice choice = platform::chooseFolder(picker);
    EXPECT_FALSE(choice.chosen);
    EXPECT_TRUE(choice.checked);
    EXPECT_EQ(platform::chooseSaveFile(saveRequest("/songs", "a.pc")), "");
}

} // namespace
