// The context command's menu messages: which lists and menu paths it serves, its submenu and its
// entries.
#include "quastel/commands/file_system_context_command.h"
#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "tests/quastel/quastel_host.h"
#include "tests/runtime/assertion_log.h"

#include <gtest/gtest.h>

namespace {

using quasteltest::ItemList;

// A null with the type const char *, since a bare nullptr would not have the argument type that
// the message expects.
const char *const NO_PATH = nullptr;

// The list's type must match in case as well, while the menu path is compared without regard to
// case and must match as a whole. A null path is served but an empty one is not. The fallback of
// -1 differs from both answers, so an unanswered message fails the test.
TEST(ContextCmd, ServesFileNameListsUnderItsMenuPath) {
    FileSystemContextCommand command;
    ItemList files({"file:/a.pc"});
    ItemList otherType({"file:/a.pc"}, "DD_Filename v2");
    ItemList otherCase({"file:/a.pc"}, "dd_filename v1");
    struct Case {
        Dispatchable *list;
        const char *path;
        int32_t served;
    } cases[] = {
        {&files, NO_PATH, 1},
        {&files, "File system", 1},
        {&files, "FILE SYSTEM", 1},
        {&files, "File", 0},
        {&files, "", 0},
        {&files, "File system/x", 0},
        {&otherType, NO_PATH, 0},
        {&otherCase, "File system", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::testItem, -1, c.list, c.path), c.served)
            << (c.path != nullptr ? c.path : "(null)");
}

// The submenu text is what remains of "File system" after as many characters as the given path
// has: "file " takes five and leaves "system", "FILE" takes four and leaves the blank in front.
// With the full path nothing remains and the answer is null. The text goes by length alone, so
// "Other" also yields "system"; it is hasSubmenu that compares the characters and turns that path
// down.
TEST(ContextCmd, ReportsTheSubmenuBelowAShorterPath) {
    FileSystemContextCommand command;
    ItemList files({"file:/a.pc"});
    struct Case {
        const char *path;
        int32_t hasSubmenu;
        const char *text; // getSubmenuText
    } cases[] = {
        {NO_PATH, 1, "File system"}, {"", 1, "File system"},      {"file ", 1, "system"},
        {"FILE", 1, " system"},      {"File system", 0, nullptr}, {"Other", 0, "system"},
    };
    for (const Case &c : cases) {
        const char *label = c.path != nullptr ? c.path : "(null)";
        EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::hasSubmenu, -1,
                                        static_cast<Dispatchable *>(&files), c.path),
                  c.hasSubmenu)
            << label;
        // The fallback text tells a null answer from no answer at all.
        const char *text =
            dispatchCall<const char *>(&command, ContextCmdCode::getSubmenuText, "unanswered", c.path);
        if (c.text == nullptr)
            EXPECT_EQ(text, nullptr) << label;
        else
            EXPECT_STREQ(text, c.text) << label;
    }
}

// The path has 20 characters where the command's own has 11, so there is no rest to return. The
// log collects the assertion, and the call still comes back with null.
TEST(ContextCmd, AMenuPathLongerThanItsOwnRaisesTheAssertion) {
    FileSystemContextCommand command;
    AssertionLog log;
    EXPECT_EQ(dispatchCall<const char *>(&command, ContextCmdCode::getSubmenuText, "unanswered",
                                         "File system and more"),
              nullptr);
    std::vector<std::string> assertions = log.assertions();
    ASSERT_EQ(assertions.size(), 1u);
    EXPECT_NE(assertions[0].find("l >= pl"), std::string::npos);
}

TEST(ContextCmd, OffersCopyMoveAndDeleteInOrder) {
    FileSystemContextCommand command;
    ItemList files({"file:/a.pc"});
    Dispatchable *list = &files;
    const char *texts[] = {"Copy to...", "Move to...", "Delete file"};
    // For these entries the position in the menu and the command id are the same number, which the
    // last check of the loop holds fast.
    for (int32_t index = 0; index < 3; index++) {
        EXPECT_STREQ(dispatchCall<const char *>(&command, ContextCmdCode::getCommand, nullptr, list, index),
                     texts[index]);
        EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::getEnabled, -1, list, index), 1);
        EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::getChecked, -1, list, index), 0);
        EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::getSortValue, -1, list, index), 0x7FFF);
        EXPECT_EQ(command.enumCommand(index)->id, index);
    }
    // Index 3 is one past the last entry; the null comes from the command itself, as the fallback
    // is a text.
    EXPECT_EQ(
        dispatchCall<const char *>(&command, ContextCmdCode::getCommand, "unanswered", list, int32_t{3}),
        nullptr);
    // A message that the command does not handle makes dispatch return 0.
    EXPECT_EQ(command.dispatch(8, nullptr, nullptr, 0), 0);
}

// A command class with a separator and a submenu provider, to see the base class's entry rules.
class ProviderRecorder : public Dispatchable {
  public:
    // Reads the first argument as an object pointer whatever the message is, so it suits only
    // messages that start with an item list. Returning 1 marks the message as answered.
    int dispatch(int message, void *, void **arguments, int argumentCount) override {
        messages.push_back(message);
        items = dispatchArgument<Dispatchable *>(arguments, argumentCount, 0);
        return 1;
    }
    std::vector<int> messages;
    Dispatchable *items = nullptr;
};

class SeparatedCommand : public ContextCmd {
  public:
    // The type and the empty menu path go to the base class. The ids 5 and 6 differ from the
    // positions 0 and 1, so a mix-up of id and index shows in the test.
    explicit SeparatedCommand(Dispatchable *provider) : ContextCmd("DD_Filename v1", "") {
        // An empty name makes the entry a separator.
        addCommand("", 5);
        // After the id come the enabled flag, the checked flag, the sort value and the provider,
        // as the queries in the test below read them back: 0, 1 and 12.
        addCommand("Run", 6, 0, 1, 12, provider);
    }
    std::vector<int32_t> ran;

  protected:
    // Receives the id of the entry, not its index; the base class has translated it by then.
    void runCommand(Dispatchable *, int32_t id) override { ran.push_back(id); }
};

TEST(ContextCmd, SeparatorsAndSubmenuProviders) {
    ProviderRecorder provider;
    SeparatedCommand command(&provider);
    ItemList files({"file:/a.pc"});
    Dispatchable *list = &files;
    // A separator is reported to the host as this fixed text instead of its empty name.
    EXPECT_STREQ(dispatchCall<const char *>(&command, ContextCmdCode::getCommand, nullptr, list, int32_t{0}),
                 "~~~SEP~~~");
    EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::getEnabled, -1, list, int32_t{1}), 0);
    EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::getChecked, -1, list, int32_t{1}), 1);
    EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::getSortValue, -1, list, int32_t{1}), 12);
    // An empty own path offers no submenu and serves no named path.
    EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::hasSubmenu, -1, list, NO_PATH), 0);
    EXPECT_EQ(dispatchCall<int32_t>(&command, ContextCmdCode::testItem, -1, list, ""), 0);

    // Index 1 leads to id 6. The entry runs although it is disabled, so onCommand leaves that
    // check to the caller, and its provider gets one message with the same list.
    dispatchSend(&command, ContextCmdCode::onCommand, list, int32_t{1});
    EXPECT_EQ(command.ran, std::vector<int32_t>{6});
    EXPECT_EQ(provider.messages.size(), 1u);
    EXPECT_EQ(provider.items, list);
    // The base class does not filter separators out: index 0 runs id 5. It has no provider, so the
    // provider's count stays at 1.
    dispatchSend(&command, ContextCmdCode::onCommand, list, int32_t{0});
    EXPECT_EQ(command.ran, (std::vector<int32_t>{6, 5}));
    EXPECT_EQ(provider.messages.size(), 1u);
}

} // namespace
