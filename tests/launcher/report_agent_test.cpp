/*
 * Checks the report agent's fixed tables and its start without a folder. Status numbers choose a
 * message, and the enumerators of ReportAgent index its list of export names, so numbers and texts
 * have to stay in step. The start is tried only with a path that leads to no library.
 */
#include "launcher/report_agent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(ReportAgent, StatusMessages) {
    const char *expected[] = {
        "(QFA)Talkback managed to startup hooray crash at will commander\n",
        "(QFA)Talkback error: Can't initialize.\n",
        "(QFA)Talkback error: Not initialized.\n",
        "(QFA)Talkback error: Already initialized.\n",
        "(QFA)Talkback error: Failure.\n",
        "(QFA)Talkback error: Out of memory.\n",
        "(QFA)Talkback error: Invalid parameter.\n",
    };
    for (int status = 0; status < 7; status++)
        EXPECT_STREQ(ReportAgent::statusMessage(status), expected[status]) << status;
    // Numbers just outside the table on both sides must get the fallback text instead of reading
    // past it.
    for (int status : {-1, 7, 100})
        EXPECT_STREQ(ReportAgent::statusMessage(status), "(QFA)Talkback error: Unknown error status.\n");
}

TEST(ReportAgent, BindsThirtyThreeDistinctExportNames) {
    std::set<std::string> names;
    for (const char *name : ReportAgent::exportNames) {
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::strncmp(name, "FC", 2), 0) << name;
        names.insert(name);
    }
    // The set drops duplicates, so a name entered twice would leave fewer than 33.
    EXPECT_EQ(names.size(), 33u);
    EXPECT_STREQ(ReportAgent::exportNames[ReportAgent::LIBRARY_VERSION], "FCLibraryVersion");
    EXPECT_STREQ(ReportAgent::exportNames[ReportAgent::INITIALIZE_WITH_MANIFEST_INTERNAL_EX],
                 "FCInitializeWithManifestInternalEx");
    EXPECT_STREQ(ReportAgent::exportNames[ReportAgent::INITIALIZE_WITH_MANIFEST_INTERNAL],
                 "FCInitializeWithManifestInternal");
    EXPECT_STREQ(ReportAgent::exportNames[ReportAgent::END_TIMER], "FCEndTimer");
}

TEST(ReportAgent, WithoutAFolderNothingIsLoaded) {
    ReportAgent agent;
    // "studio" has no slash and so names no folder; the answer 1 is the status of "Can't
    // initialize."
    EXPECT_EQ(agent.start("studio"), 1);
    EXPECT_FALSE(agent.inUse());
}

} // namespace
