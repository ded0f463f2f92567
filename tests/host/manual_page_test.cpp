// The manual page as the Help menu shows it: roff requests become headings, indented paragraphs
// and tagged items, escapes become the characters they stand for, and the built-in page is the
// one in the source tree.
#include "host/gui/manual_page.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Feeds roff text to host::manualPageText and compares plain text. The first test pins the exact
// layout of a small page at a given width; the second takes the page from manualPageSource at the
// default width and checks only for some expected parts and for leftover markup.
TEST(ManualPage, RoffBecomesHeadingsParagraphsAndTaggedItems) {
    // The .TH line and the comment leave nothing in the output. .BR joins its arguments without
    // spaces, so the blanks in "-o, --output OUT" come from the quoted arguments.
    const std::string roff = ".TH STUDIO 1 \"2026\"\n"
                             ".\\\" a comment\n"
                             ".SH NAME\n"
                             "studio \\- play \\fBsongs\\fR on a \\(lqpiano\\(rq\n"
                             ".SS Output\n"
                             ".TP\n"
                             ".BR \\-o \", \" \\-\\-output \" \\fIOUT\\fR\"\n"
                             "Where the sound goes, in words long enough to be wrapped at the width.\n"
                             ".PP\n"
                             "A back\\e slash.\n"
                             ".br\n"
                             "Next line.\n";
    // The width includes the indent: "long enough to be wrapped at the" is 32 characters after 8
    // blanks, exactly 40, so "width." moves down. .PP ends the tagged item and returns to an
    // indent of 4, while .br breaks the line without an empty one.
    EXPECT_EQ(host::manualPageText(roff, 40), "NAME\n"
                                              "\n"
                                              "    studio - play songs on a \u201cpiano\u201d\n"
                                              "\n"
                                              "  Output\n"
                                              "\n"
                                              "    -o, --output OUT\n"
                                              "\n"
                                              "        Where the sound goes, in words\n"
                                              "        long enough to be wrapped at the\n"
                                              "        width.\n"
                                              "\n"
                                              "    A back\\ slash.\n"
                                              "    Next line.\n");
}

TEST(ManualPage, TheBuiltInPageIsTheProgramsManual) {
    std::string text = host::manualPageText(host::manualPageSource());
    for (const char *part : {"NAME\n", "SYNOPSIS\n", "    studio - play", "--output OUT"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_EQ(text.find("\\f"), std::string::npos) << "a font change left in";
    // A request counts only at the start of a line, so full stops within the text don't matter.
    EXPECT_EQ(text.find("\n."), std::string::npos) << "a request left in";
}

} // namespace
