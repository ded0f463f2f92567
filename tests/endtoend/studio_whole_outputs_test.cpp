// Every file studio writes is whole or absent: a render, a conversion or a decoding that cannot
// write all of its output (the file-size limit stands in for a full disk), or that is ended by a
// signal, leaves nothing under the output's name and keeps a file that was there; a CUE sheet
// never names a file other than the image. A recording can come through a pipe, and one cut short
// says so.
#include "tests/endtoend/studio_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using studiorun::StudioResult;
using studiorun::StudioSession;
using ::testing::HasSubstr;

std::vector<std::string> partialFiles(const fs::path &folder) {
    std::vector<std::string> found;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().find(".partial-") != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

std::string quoted(const std::string &text) {
    return "'" + text + "'";
}

// The command line of a render of the demo song without MIDI, for a script.
std::string renderCommand(const std::string &options) {
    return "\"$STUDIO\" -q --no-midi --set SuperscanMode=0 " + options + " " +
           quoted(studiorun::examplesFolder() + "/minuet.pc");
}

// Under a file-size limit far below the output (what a full disk does to a write), a render
// fails and leaves no part of its files; a file that was there stays as it was.
TEST(WholeOutputs, ARenderThatCannotBeWrittenWholeLeavesNoPartOfIt) {
    struct Case {
        const char *options;
        std::vector<std::string> absent; // besides the output, which keeps its earlier bytes
        const char *output;
    } cases[] = {
        {"-o song.wav", {}, "song.wav"},
        {"-o song.flac", {}, "song.flac"},
        {"--cd -o cd.wav", {"cd.cue"}, "cd.wav"},
        {"-o songs/", {"songs/01 - minuet.wav"}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        StudioSession session;
        if (c.output != nullptr)
            std::ofstream(session.path(c.output)) << "earlier";
        StudioResult result =
            session.runShell("cd " + quoted(session.folder().string()) +
                             " && trap '' XFSZ && ulimit -f 256 && " + renderCommand(c.options));
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_THAT(result.err, HasSubstr("File too large"));
        if (c.output != nullptr) {
            EXPECT_EQ(studiorun::readText(session.path(c.output)), "earlier");
        }
        for (const std::string &name : c.absent)
            EXPECT_FALSE(fs::exists(session.path(name))) << name;
        EXPECT_THAT(partialFiles(session.folder()), ::testing::IsEmpty());
    }
}

TEST(WholeOutputs, AConversionThatCannotBeWrittenWholeKeepsTheEarlierFile) {
    StudioSession session;
    std::ofstream(session.path("song.pc")) << "earlier";
    StudioResult result = session.runShell("trap '' XFSZ && ulimit -f 4 && \"$STUDIO\" convert " +
                                           quoted(studiorun::examplesFolder() + "/minuet.mid") + " -o " +
                                           quoted(session.path("song.pc")));
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_THAT(result.err, HasSubstr("cannot write " + session.path("song.pc")));
    EXPECT_EQ(studiorun::readText(session.path("song.pc")), "earlier");
    EXPECT_THAT(partialFiles(session.folder()), ::testing::IsEmpty());
}

// A decoding ended by a termination request while it reads (here from a FIFO, whose writer then
// stops too, as a shell's pipeline does on Ctrl+C) stops as a render does: the exit status names
// the signal, and nothing is written although the recording read so far holds a song.
TEST(WholeOutputs, AnInterruptedDecodingWritesNothing) {
    StudioSession session;
    ASSERT_EQ(session.runShell(renderCommand("-o " + quoted(session.path("tape.wav")))).exitCode, 0);
    std::ofstream(session.path("song.pc")) << "earlier";
    StudioResult result = session.runShell("cd " + quoted(session.folder().string()) +
                                               " && mkfifo tape.fifo && { \"$STUDIO\" decode tape.fifo -o "
                                               "song.pc -q & } && exec 3<>tape.fifo && "
                                               "timeout 20 head -c 2000000 tape.wav >&3 && sleep 0.3 && kill "
                                               "-TERM $! && exec 3>&- && wait $!; echo \"status $?\"",
                                           60);
    EXPECT_THAT(result.out, HasSubstr("status 143"));
    EXPECT_THAT(result.err, HasSubstr("Interrupted"));
    EXPECT_EQ(studiorun::readText(session.path("song.pc")), "earlier");
    EXPECT_THAT(partialFiles(session.folder()), ::testing::IsEmpty());
}

// A CUE sheet has no way to write a double quote inside the quoted file name: such an image name
// is refused before anything is written.
TEST(WholeOutputs, ACdImageWhoseNameTheCueSheetCannotHoldIsRefused) {
    StudioSession session;
    StudioResult result = session.runShell(renderCommand("--cd -o " + quoted(session.path("par\"ty.wav"))));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("its name holds a double quote"));
    EXPECT_FALSE(fs::exists(session.path("par\"ty.wav")));
    EXPECT_FALSE(fs::exists(session.path("par\"ty.cue")));
    EXPECT_FALSE(fs::exists(session.path("par'ty.wav")));
}

// A WAV recording read from a pipe decodes in one pass, as from its file.
TEST(WholeOutputs, ARecordingDecodesFromAPipe) {
    StudioSession session;
    ASSERT_EQ(session.runShell(renderCommand("-o " + quoted(session.path("tape.wav")))).exitCode, 0);
    ASSERT_EQ(session.run({"decode", session.path("tape.wav"), "-o", session.path("file.pc")}).exitCode, 0);
    StudioResult piped =
        session.runShell("cat " + quoted(session.path("tape.wav")) + " | \"$STUDIO\" decode /dev/stdin -o " +
                         quoted(session.path("pipe.pc")));
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_THAT(piped.err, HasSubstr("Found 1 song on the right channel"));
    EXPECT_EQ(studiorun::readBytes(session.path("pipe.pc")), studiorun::readBytes(session.path("file.pc")));

    // The sound library reads FLAC only from a file it can seek in: through a pipe it is refused
    // with that reason.
    ASSERT_EQ(session.runShell(renderCommand("-o " + quoted(session.path("tape.flac")))).exitCode, 0);
    StudioResult flac =
        session.runShell("cat " + quoted(session.path("tape.flac")) + " | \"$STUDIO\" decode /dev/stdin -o " +
                         quoted(session.path("flac.pc")));
    EXPECT_EQ(flac.exitCode, 1);
    EXPECT_THAT(flac.err, HasSubstr("through a pipe only WAV recordings can be read"));
}

// A recording that ends before its header says (cut, or still being written) is decoded as far as
// it goes, and the summary says what is missing; the exit status says the result is not whole.
TEST(WholeOutputs, ARecordingCutShortSaysItEndsBeforeItsHeader) {
    for (const char *name : {"tape.wav", "tape.flac"}) {
        SCOPED_TRACE(name);
        StudioSession session;
        ASSERT_EQ(session.runShell(renderCommand("-o " + quoted(session.path(name)))).exitCode, 0);
        fs::resize_file(session.path(name), fs::file_size(session.path(name)) / 2);
        StudioResult result = session.run({"decode", session.path(name), "-o", session.path("song.pc")});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_THAT(result.err, HasSubstr("before its header does"));
        EXPECT_THAT(result.err, HasSubstr("Found 1 song"));
        EXPECT_TRUE(fs::exists(session.path("song.pc")));
    }
}

} // namespace
