// FOPEN, FGETS, FCLOSE and friends, with the host as the fallback, and EncodedStr.
#include "runtime/encodedstr.h"
#include "runtime/fileio.h"
#include "tests/runtime/assertion_log.h"
#include "tests/runtime/test_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Exercises the file functions against real files in the log's folder and against an installed
// test host, so that a test can tell which side served a path. Tests create a real file with
// writeFile or put content into host.files, open it through FOPEN, and then look at the recorded
// host calls to see what was asked. The derived fixture offers two text services on the same host
// and follows a conversion from the choice of service to the release of its buffer.
class RuntimeFileTest : public ::testing::Test {
  protected:
    RuntimeFileTest() { host.install(); }
    AssertionLog log;
    TestHost host;

    // Binary mode keeps each "\n" a single byte. The temporary stream closes at the end of its
    // statement, so the content is on disk before the path is returned.
    std::string writeFile(const std::string &name, const std::string &content) {
        std::filesystem::path path = log.folder() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
    // Turns a null from FGETS into "<null>", which keeps the end of input distinct from an empty
    // line. The size must not exceed the 256 bytes of the local buffer.
    static std::string readLine(FILE *file, int size = 256) {
        char buffer[256];
        char *line = FGETS(buffer, size, file);
        return line == nullptr ? "<null>" : line;
    }
};

TEST_F(RuntimeFileTest, SystemFilesOpenWithOrWithoutTheFilePrefix) {
    std::string path = writeFile("song.txt", "first\nsecond\n");
    for (const std::string &name : {path, "file:" + path, "FILE:" + path}) {
        FILE *file = FOPEN(name.c_str(), "rb");
        ASSERT_NE(file, nullptr) << name;
        EXPECT_FALSE(isHostFile(file));
        EXPECT_EQ(readLine(file), "first\n");
        EXPECT_EQ(FCLOSE(file), 0);
    }
    // The host is only a fallback, so a path that the system can open must not reach it in any of
    // the three spellings.
    EXPECT_TRUE(host.callsWithCode(HostApiCode::fileOpen).empty());
}

TEST_F(RuntimeFileTest, FprintfAndFwriteWriteSystemFiles) {
    std::string path = (log.folder() / "out.txt").string();
    FILE *file = FOPEN(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // "tempo=120\n" is 5 + 1 + 3 + 1 = 10 bytes.
    EXPECT_EQ(FPRINTF(file, "%s=%d\n", "tempo", 120), 10);
    EXPECT_EQ(FWRITE("xyz", 3, file), 3);
    // Closing flushes buffered output; without it the stream below could read a shorter file.
    FCLOSE(file);
    std::ifstream in(path);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "tempo=120\nxyz");
}

TEST_F(RuntimeFileTest, HostOpensWhatTheSystemCannotAndLinesLoseCrAndLf) {
    host.files["archive://a/b.txt"] = "line one\r\nline two\r\nlast";
    FILE *file = FOPEN("archive://a/b.txt", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(isHostFile(file));
    // Host lines arrive without their line ending, while system files keep the "\n", so callers
    // can't rely on finding one. The last line has no terminator and is still delivered before the
    // null.
    EXPECT_EQ(readLine(file), "line one");
    EXPECT_EQ(readLine(file), "line two");
    EXPECT_EQ(readLine(file), "last");
    EXPECT_EQ(readLine(file), "<null>");
    // Writing to a host file fails with a different value in each function: -1 from FPRINTF, 0
    // from FWRITE.
    EXPECT_EQ(FPRINTF(file, "refused"), -1);
    EXPECT_EQ(FWRITE("x", 1, file), 0);
    EXPECT_EQ(FCLOSE(file), 0);
    EXPECT_EQ(host.openFiles(), 0);
    EXPECT_FALSE(isHostFile(file));
    EXPECT_EQ(host.callsWithCode(HostApiCode::fileClose).size(), 1u);
}

TEST_F(RuntimeFileTest, HostLinesAreCutToTheBuffer) {
    host.files["mem:long"] = "abcdefghij\nz";
    FILE *file = FOPEN("mem:long", "r");
    ASSERT_NE(file, nullptr);
    // Size 5 leaves room for four characters and the terminator. The rest of the line stays for
    // the next read.
    EXPECT_EQ(readLine(file, 5), "abcd");
    // Size 1 holds just the terminator, so the result is an empty string and nothing is consumed.
    EXPECT_EQ(readLine(file, 1), "");
    // Null here does not mean the end of the file: the next read still gets the remaining six
    // letters.
    EXPECT_EQ(readLine(file, 0), "<null>");
    EXPECT_EQ(readLine(file), "efghij");
    char block[8] = {0};
    // Eight bytes are requested but one is left. The zeroed block supplies the terminator that the
    // string comparison needs.
    EXPECT_EQ(FREAD(block, 8, file), 1);
    EXPECT_STREQ(block, "z");
    FCLOSE(file);
}

TEST_F(RuntimeFileTest, DotsAreResolvedBeforeAskingTheHost) {
    // Only the resolved name exists on the host: "./" drops out and "sub/.." cancels itself.
    host.files["/nowhere/music/b.txt"] = "x";
    FILE *file = FOPEN("/nowhere/music/./sub/../b.txt", "r");
    ASSERT_NE(file, nullptr);
    std::vector<HostCall> opens = host.callsWithCode(HostApiCode::fileOpen);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].text, "/nowhere/music/b.txt");
    FCLOSE(file);

    // Forgets the successful open above, so that the check below sees only the refused path.
    host.calls.clear();
    EXPECT_EQ(FOPEN("nowhere/../../x.txt", "r"), nullptr); // climbs above its first component
    EXPECT_TRUE(host.callsWithCode(HostApiCode::fileOpen).empty());
}

TEST_F(RuntimeFileTest, NothingOpensWithoutHostOrWhenTheHostHasNoSuchFile) {
    EXPECT_EQ(FOPEN("/nowhere/missing.txt", "r"), nullptr);
    // The null above came after the host had been asked once, not from skipping it.
    EXPECT_EQ(host.callsWithCode(HostApiCode::fileOpen).size(), 1u);
    api = nullptr;
    EXPECT_EQ(FOPEN("/nowhere/missing.txt", "r"), nullptr);
    EXPECT_EQ(FCLOSE(nullptr), EOF);
    // Puts the host back so that the fixture is torn down with the api it was set up with.
    host.install();
}

class RuntimeEncodedStrTest : public RuntimeFileTest {
  protected:
    // The order of registration matters: the service that only knows UTF-16 comes first, so a
    // conversion to the native encoding has to ask it, give it back and go on to the second.
    RuntimeEncodedStrTest() {
        unsuitable.supportedEncoding = Encoding::utf16;
        host.addHostService(&unsuitableFactory);
        host.addHostService(&textFactory);
    }
    static Dispatchable *serve(void *context) { return static_cast<Dispatchable *>(context); }
    TestTextService unsuitable, text;
    HostServiceFactory unsuitableFactory{ServiceType::utf8, INVALID_GUID, &serve, nullptr, &unsuitable};
    HostServiceFactory textFactory{ServiceType::utf8, INVALID_GUID, &serve, nullptr, &text};
};

TEST_F(RuntimeEncodedStrTest, ConvertsThroughTheFirstServiceThatKnowsTheEncodingIntoHostMemory) {
    {
        // The inner scope ends the life of the string, so that the check after it can see its
        // buffer being freed.
        EncodedStr encoded;
        // Three ASCII letters and the two bytes of the accented one make 5, a count of bytes and
        // not of characters.
        EXPECT_EQ(encoded.convertFromUtf8(Encoding::native, "Caf\xC3\xA9"), 5);
        ASSERT_NE(encoded.getEncodedBuffer(), nullptr);
        EXPECT_EQ(std::string(static_cast<char *>(encoded.getEncodedBuffer()), 5), "Caf\xC3\xA9");
        EXPECT_EQ(encoded.getEncodingType(), Encoding::native);
        EXPECT_EQ(unsuitableFactory.released, 1);
        // The service is asked whether it suits, then for the size to allocate, and last to fill
        // the buffer.
        EXPECT_EQ(text.messages,
                  (std::vector<int>{Utf8ServiceCode::canConvert, Utf8ServiceCode::convertedSize,
                                    Utf8ServiceCode::convert}));
        EXPECT_EQ(textFactory.released, 1);
        EXPECT_EQ(host.liveAllocations(), 1);
    }
    EXPECT_EQ(host.liveAllocations(), 0);
}

TEST_F(RuntimeEncodedStrTest, FailuresLeaveTheBufferEmpty) {
    // Now neither service knows the native encoding.
    text.supportedEncoding = Encoding::utf16;
    EncodedStr encoded;
    EXPECT_EQ(encoded.convertFromUtf8(Encoding::native, "x"), ENCODEDSTR_NO_SERVICE);
    EXPECT_EQ(encoded.getEncodedBuffer(), nullptr);

    text.supportedEncoding = Encoding::native;
    // A negative result from the service reaches the caller unchanged, and no allocation is left
    // behind.
    text.convertResult = -2;
    EXPECT_EQ(encoded.convertFromUtf8(Encoding::native, "x"), -2);
    EXPECT_EQ(encoded.getEncodedBuffer(), nullptr);
    EXPECT_EQ(host.liveAllocations(), 0);

    text.convertResult = 0;
    // With the allocation unanswered, the conversion gives 0 and raises the one assertion expected
    // below; the two earlier failures raised none.
    host.unanswered.insert(HostApiCode::sysMalloc);
    EXPECT_EQ(encoded.convertFromUtf8(Encoding::native, "x"), 0);
    std::vector<std::string> texts = log.assertions();
    ASSERT_EQ(texts.size(), 1u);
    // A match at position 0 tests the beginning only, so the text after the file name is left
    // open.
    EXPECT_EQ(
        texts[0].rfind(
            "\"Malloc failed in string converter\n\"\nExpression: u8str != NULL\nFile: encodedstr\n", 0),
        0u);
    EXPECT_EQ(host.claimed.size(), 0u); // every instance was given back
}

TEST_F(RuntimeEncodedStrTest, FopenOpensTheNativeFormOfThePath) {
    std::string path = writeFile("native.txt", "n\n");
    FILE *file = FOPEN(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readLine(file), "n\n");
    FCLOSE(file);
    // One open costs one conversion of three messages, and the converted path has been freed by
    // the time the file is closed.
    EXPECT_EQ(text.messages.size(), 3u);
    EXPECT_EQ(host.liveAllocations(), 0);
}

TEST(RuntimeWideApi, LinuxHasNoWideFileApi) {
    EXPECT_EQ(EncodedStr::hasWideApi(Encoding::native), 0);
    EXPECT_EQ(EncodedStr::hasWideApi(Encoding::utf16), 0);
    EXPECT_EQ(EncodedStr::hasWideApi(Encoding::utf8), 0);
}

} // namespace
