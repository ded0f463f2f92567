// The folder picker and the save dialog of the commands: the recursion check box carried from one
// picker to the next, the remembered folder per dialog name, and what cancelling leaves.
#include "quastel/dialogs/folder_picker.h"
#include "quastel/dialogs/save_file_dialog.h"
#include "tests/quastel/quastel_host.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using quasteltest::QuastelHost;

const char FILTER[] = "Songs (*.pc)\0*.pc\0";

TEST(FolderPicker, TheCheckBoxStateCarriesIntoTheNextPicker) {
    QuastelHost host;
    std::string folder = host.folder.path("");
    host.answerDialogs(
        {folder + "\trecurse=1", folder, "", folder + "\trecurse=0", folder + "\trecurse=1", ""});
    struct Step {
        bool withCheckBox;
        bool chosen;
        bool recurse; // the flag after the run
    } steps[] = {
        {true, true, true},   // ticked by the user
        {true, true, true},   // shown ticked, left so
        {true, false, true},  // cancelled: the box keeps its state
        {true, true, false},  // cleared
        {false, true, false}, // a picker without the box leaves the flag alone
        {false, false, false},
    };
    int index = 0;
    for (const Step &step : steps) {
        FolderPicker picker(nullptr, step.withCheckBox);
        EXPECT_EQ(picker.run("Select destination folder"), step.chosen) << "step " << index;
        EXPECT_EQ(FolderPicker::recurseSubdirectories(), step.recurse) << "step " << index;
        if (step.chosen) {
            EXPECT_EQ(std::string(picker.selectedFolder()), folder) << "step " << index;
        }
        index++;
    }
    // The box's text is the host's translation.
    int asked = 0;
    for (const support::HostCall &call : host.callsWithCode(HostApiCode::translateText))
        asked += call.text == "Recurse subdirectories" ? 1 : 0;
    EXPECT_EQ(asked, 4);
}

TEST(SaveFileDialog, RemembersTheFolderOfTheChosenFileByName) {
    QuastelHost host;
    fs::create_directories(host.folder.path("first"));
    fs::create_directories(host.folder.path("second"));
    fs::path before = fs::current_path();
    host.answerDialogs({host.folder.path("first/a.pc"), "b.pc", ""});
    std::string key = "Recent directories/SaveFile/quastelSaveFileWnd";

    SaveFileDialog first("quastelSaveFileWnd");
    first.setInitialDirectory(host.folder.path("second").c_str(), false);
    ASSERT_TRUE(first.run(nullptr, FILTER, "pc", "a.pc"));
    EXPECT_STREQ(first.chosenFile(), host.folder.path("first/a.pc").c_str());
    EXPECT_EQ(host.privateStrings[key], host.folder.path("first"));

    // Without useIt the remembered folder wins over the given one.
    SaveFileDialog second("quastelSaveFileWnd");
    second.setInitialDirectory(host.folder.path("second").c_str(), false);
    ASSERT_TRUE(second.run(nullptr, FILTER, "pc", "b.pc"));
    EXPECT_STREQ(second.chosenFile(), host.folder.path("first/b.pc").c_str());

    // Cancelled: false, nothing chosen, nothing stored.
    host.privateStrings.clear();
    SaveFileDialog third("quastelSaveFileWnd");
    EXPECT_FALSE(third.run(nullptr, FILTER, "pc", "c.pc"));
    EXPECT_STREQ(third.chosenFile(), "");
    EXPECT_TRUE(host.privateStrings.empty());
    EXPECT_EQ(fs::current_path(), before);
}

TEST(SaveFileDialog, WithoutANameNothingIsRememberedAndWithoutAFilterNothingIsAsked) {
    QuastelHost host;
    host.answerDialogs({host.folder.path("a.pc"), host.folder.path("b.pc")});
    SaveFileDialog unnamed("");
    ASSERT_TRUE(unnamed.run(nullptr, FILTER, "pc", "a.pc"));
    EXPECT_EQ(host.firstIndexOf(HostApiCode::getPrivateString), -1);
    EXPECT_EQ(host.firstIndexOf(HostApiCode::setPrivateString), -1);

    SaveFileDialog named("quastelSaveFileWnd");
    EXPECT_FALSE(named.run(nullptr, nullptr, "pc", "b.pc"));
    EXPECT_EQ(host.firstIndexOf(HostApiCode::enterModalDialog),
              host.lastIndexOf(HostApiCode::enterModalDialog));
    // The next dialog still gets the second answer: the refused one asked nothing.
    ASSERT_TRUE(named.run(nullptr, FILTER, "pc", "b.pc"));
    EXPECT_STREQ(named.chosenFile(), host.folder.path("b.pc").c_str());
}

} // namespace
