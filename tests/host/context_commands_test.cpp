// The host offers file names to the context-command services and runs a command by its text:
// the first service that serves the list and offers the enabled entry runs it, and every
// instance taken is given back.
#include "host/api/context_commands.h"
#include "host/api/host_service_factory.h"
#include "runtime/context_codes.h"
#include "runtime/dispatchcall.h"
#include "runtime/dispatchtext.h"

#include <gtest/gtest.h>

namespace {

using host::ContextCommandRun;
using Strings = std::vector<std::string>;

// A context command with fixed entries that records what it ran on.
class RecordingCommand : public Dispatchable {
  public:
    RecordingCommand(bool serves, Strings texts, std::vector<int32_t> enabled)
        : serves(serves), texts(std::move(texts)), enabled(std::move(enabled)) {}
    virtual ~RecordingCommand() = default;

    // The return value tells only whether the message is known, 1 or 0; the answer itself goes out
    // through result.
    int dispatch(int message, void *result, void **arguments, int argumentCount) override {
        Dispatchable *items = dispatchArgument<Dispatchable *>(arguments, argumentCount, 0);
        // Read before the message is looked at, so for testItem, where argument 1 is a text
        // pointer, index means nothing and the case reads the argument again with its own type. A
        // negative index becomes a huge size_t and fails the bounds checks below.
        size_t index = static_cast<size_t>(dispatchArgument<int32_t>(arguments, argumentCount, 1));
        switch (message) {
        case ContextCmdCode::testItem:
            listType = textOf(dispatchCall<const char *>(items, ItemListCode::getTypeName, nullptr));
            pathGiven = dispatchArgument<const char *>(arguments, argumentCount, 1) != nullptr;
            dispatchResult<int32_t>(result, serves ? 1 : 0);
            return 1;
        case ContextCmdCode::getCommand:
            // No message here gives the number of entries, so a null text is the sign that the
            // index is past the last one. The pointer leads into this object's own string and
            // holds only until that text changes.
            dispatchResult<const char *>(result, index < texts.size() ? texts[index].c_str() : nullptr);
            return 1;
        case ContextCmdCode::getEnabled:
            dispatchResult<int32_t>(result, index < enabled.size() ? enabled[index] : 0);
            return 1;
        case ContextCmdCode::onCommand: {
            ran.push_back(static_cast<int32_t>(index));
            int32_t count = dispatchCall<int32_t>(items, ItemListCode::getCount, 0);
            // With two files count is 2 and i takes 0, 1 and 2, so the last round asks for an item
            // the list does not have.
            for (int32_t i = 0; i <= count; i++) {
                Dispatchable *item = dispatchCall<Dispatchable *>(items, ItemListCode::getItem, nullptr, i);
                names.push_back(textOf(dispatchCall<const char *>(item, ListItemCode::getFileName, nullptr)));
            }
            return 1;
        }
        default:
            return 0;
        }
    }

    // The fields are read afresh at each dispatch, so a test can change texts or enabled between
    // two runs and the host meets the new entries.
    bool serves;
    Strings texts;
    std::vector<int32_t> enabled;
    std::string listType;
    // Starts as true, so a false can only come from a testItem call that brought a null path.
    bool pathGiven = true;
    std::vector<int32_t> ran;
    Strings names; // one past the last item reads as ""
};

class ContextCommands : public testing::Test {
  protected:
    // The registry gets a plain pointer, so each factory sits behind a unique_ptr and keeps its
    // address when the vector grows. The factory in turn gets the command's address, so the
    // command must live as long as calls go through the registry. The order of the offer calls is
    // the order in which the services are tried.
    void offer(RecordingCommand &command) {
        factories.push_back(std::make_unique<host::HostServiceFactory>(ServiceType::ccmd, "command",
                                                                       INVALID_GUID, &command, registry));
        registry.registerFactory(factories.back().get());
    }
    // Declared before the factories that are built with it, so it is destroyed after them.
    host::ServiceRegistry registry;
    std::vector<std::unique_ptr<host::HostServiceFactory>> factories;
};

// The service refuses is passed over although its entry matches, because it answers testItem with
// 0. In serves the text stands at index 1, disabled, and at index 2, enabled, so the search goes
// on past the first match and runs 2.
TEST_F(ContextCommands, TheFirstServiceThatServesTheListRunsTheEnabledEntry) {
    RecordingCommand refuses(false, {"Delete file"}, {1});
    RecordingCommand serves(true, {"Copy to...", "Delete file", "Delete file"}, {1, 0, 1});
    RecordingCommand later(true, {"Delete file"}, {1});
    offer(refuses);
    offer(serves);
    offer(later);
    EXPECT_EQ(host::runContextCommand(registry, {"file:/a.pc", "file:/b.pc"}, "Delete file"),
              ContextCommandRun::ran);
    EXPECT_TRUE(refuses.ran.empty());
    EXPECT_EQ(serves.ran, std::vector<int32_t>{2}); // entry 1 is disabled
    EXPECT_TRUE(later.ran.empty());
    EXPECT_EQ(serves.listType, "DD_Filename v1");
    // The names travel in the item list alone; the path argument of testItem stays null.
    EXPECT_FALSE(serves.pathGiven);
    EXPECT_EQ(serves.names, (Strings{"file:/a.pc", "file:/b.pc", ""}));
    EXPECT_EQ(registry.outstandingInstances(), 0);
}

// noService covers both an empty registry and services that all refuse the list. noSuchCommand
// means that a service took the list but has no entry with the text.
TEST_F(ContextCommands, WhatIsMissingIsToldApart) {
    EXPECT_EQ(host::runContextCommand(registry, {"file:/a.pc"}, "Delete file"), ContextCommandRun::noService);
    RecordingCommand refuses(false, {"Delete file"}, {1});
    offer(refuses);
    EXPECT_EQ(host::runContextCommand(registry, {"file:/a.pc"}, "Delete file"), ContextCommandRun::noService);
    // The match minds upper and lower case: "delete file" is not "Delete file".
    RecordingCommand other(true, {"Copy to...", "delete file"}, {1, 1});
    offer(other);
    EXPECT_EQ(host::runContextCommand(registry, {"file:/a.pc"}, "Delete file"),
              ContextCommandRun::noSuchCommand);
    EXPECT_TRUE(other.ran.empty());
    EXPECT_EQ(registry.outstandingInstances(), 0);
}

// A listed entry runs only while its service still offers it: a menu left open while the
// service's entries changed never runs another command in its place.
TEST_F(ContextCommands, AListedEntryRunsOnlyWhileStillOffered) {
    // The middle text marks a separator. It is listed like the others and uses up index 1, so
    // "Delete file" keeps index 2, the number its service knows it by.
    RecordingCommand serves(true, {"Copy to...", "~~~SEP~~~", "Delete file"}, {1, 1, 1});
    offer(serves);
    std::vector<host::ContextCommandEntry> entries = host::listContextCommands(registry, {"file:/a.pc"});
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[1].separator);
    EXPECT_EQ(entries[2].text, "Delete file");
    EXPECT_EQ(entries[2].index, 2);

    // Index 2 still exists and is enabled, so the changed text alone stops the run.
    serves.texts[2] = "Move to...";
    EXPECT_FALSE(host::runContextCommand(registry, {"file:/a.pc"}, entries[2]));
    serves.texts[2] = "Delete file";
    serves.enabled[2] = 0;
    EXPECT_FALSE(host::runContextCommand(registry, {"file:/a.pc"}, entries[2]));
    // The separator is refused even though its enabled state is 1.
    EXPECT_FALSE(host::runContextCommand(registry, {"file:/a.pc"}, entries[1]));
    EXPECT_TRUE(serves.ran.empty());
    serves.enabled[2] = 1;
    EXPECT_TRUE(host::runContextCommand(registry, {"file:/a.pc"}, entries[2]));
    EXPECT_EQ(serves.ran, std::vector<int32_t>{2});
    // The entry ran a moment ago, yet it is refused once its factory has left the registry.
    registry.deregisterFactory(factories.back().get());
    EXPECT_FALSE(host::runContextCommand(registry, {"file:/a.pc"}, entries[2]));
    EXPECT_EQ(registry.outstandingInstances(), 0);
}

} // namespace
