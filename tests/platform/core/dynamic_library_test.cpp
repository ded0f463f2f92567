/*
 * Loads a small sample library and system libraries through the platform layer and checks handles,
 * symbol lookup, reference counts and error text. A successful load or lookup of a loaded library
 * takes a reference that must be given back with unloadLibrary, and the library goes away with the
 * last one. Failures come back as null, with the reason in lastLibraryError. The tests share one
 * process, so a reference left behind by one of them would break the not-loaded checks in another.
 */
#include "platform/dynlib/dynamic_library.h"
#include "platform/dynlib/system_library.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

const char SAMPLE_FILE_NAME[] = "libplatform_sample.so";

TEST(DynamicLibrary, LoadsLooksUpAndUnloads) {
    // The sample must not be in the process yet, or the checks after unloading would prove
    // nothing.
    ASSERT_EQ(platform::findLoadedLibrary(SAMPLE_LIBRARY_PATH), nullptr);
    ASSERT_EQ(platform::findLoadedLibrary(SAMPLE_FILE_NAME), nullptr);

    platform::ModuleHandle module = platform::loadLibrary(SAMPLE_LIBRARY_PATH);
    ASSERT_NE(module, nullptr) << platform::lastLibraryError();

    // findSymbol returns an untyped address, so the caller supplies the type: a function pointer
    // here, a pointer to data for sampleValue.
    auto answer = reinterpret_cast<int (*)()>(platform::findSymbol(module, "sampleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    auto *value = static_cast<int *>(platform::findSymbol(module, "sampleValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 7);

    EXPECT_EQ(platform::findSymbol(module, "noSuchSymbol"), nullptr);
    EXPECT_NE(platform::lastLibraryError(), "");

    // Found by full path and by file name while loaded; each lookup holds a reference of its own.
    platform::ModuleHandle byPath = platform::findLoadedLibrary(SAMPLE_LIBRARY_PATH);
    platform::ModuleHandle byName = platform::findLoadedLibrary(SAMPLE_FILE_NAME);
    EXPECT_EQ(byPath, module);
    EXPECT_EQ(byName, module);
    EXPECT_EQ(std::filesystem::canonical(platform::modulePathOf(reinterpret_cast<void *>(answer))),
              std::filesystem::canonical(SAMPLE_LIBRARY_PATH));
    // Three references exist now: the load and two lookups. Dropping two leaves one, so the symbol
    // is still found; dropping the last makes the path lookup give null.
    platform::unloadLibrary(byPath);
    platform::unloadLibrary(byName);
    EXPECT_NE(platform::findSymbol(module, "sampleAnswer"), nullptr);

    platform::unloadLibrary(module);
    EXPECT_EQ(platform::findLoadedLibrary(SAMPLE_LIBRARY_PATH), nullptr);
}

TEST(DynamicLibrary, FailedLoadsGiveNullAndAReason) {
    TemporaryFolder folder;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load is tried.
    std::ofstream(folder.file("libbroken.so")) << "not a library";
    for (const std::string &path : {folder.file("libmissing.so"), folder.file("libbroken.so")}) {
        EXPECT_EQ(platform::loadLibrary(path.c_str()), nullptr) << path;
        EXPECT_NE(platform::lastLibraryError(), "") << path;
    }
}

TEST(DynamicLibrary, RefusesABareFileNameThatWouldBeSearchedFor) {
    // libc is on every search path, so a search would find it.
    EXPECT_EQ(platform::loadLibrary("libc.so.6"), nullptr);
    EXPECT_NE(platform::lastLibraryError(), "");
    // Null needs its own handling, since dlopen answers a null name with the handle of the main
    // program.
    EXPECT_EQ(platform::loadLibrary(""), nullptr);
    EXPECT_EQ(platform::loadLibrary(nullptr), nullptr);
}

// A library of the program's own is found in the folder of the library that asks for it; a system
// library only by its file name, through the system's search.
TEST(DynamicLibrary, LoadsBesideALibraryAndFromTheSystem) {
    platform::ModuleHandle sample = platform::loadLibrary(SAMPLE_LIBRARY_PATH);
    ASSERT_NE(sample, nullptr) << platform::lastLibraryError();
    void *answer = platform::findSymbol(sample, "sampleAnswer");
    // Any address inside a library tells which folder to look in. The sample is already loaded, so
    // the same handle comes back with a second reference, hence the two unloads below.
    platform::ModuleHandle beside = platform::loadLibraryBeside(answer, SAMPLE_FILE_NAME);
    EXPECT_EQ(beside, sample) << platform::lastLibraryError();
    EXPECT_EQ(platform::loadLibraryBeside(answer, "libmissing.so"), nullptr);
    EXPECT_NE(platform::lastLibraryError().find("libmissing.so"), std::string::npos)
        << platform::lastLibraryError();
    platform::unloadLibrary(beside);
    platform::unloadLibrary(sample);

    platform::ModuleHandle maths = platform::loadSystemLibrary("libm.so.6");
    ASSERT_NE(maths, nullptr) << platform::lastLibraryError();
    double (*cosine)(double) = nullptr;
    std::string missing;
    // A successful bind fills the typed pointer; a failed one returns false and puts the name it
    // could not find in the string.
    EXPECT_TRUE(platform::bindFunction(maths, "cos", cosine, missing));
    ASSERT_NE(cosine, nullptr);
    // cos(0) is exactly 1, so no tolerance is needed.
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_FALSE(platform::bindFunction(maths, "noSuchFunction", cosine, missing));
    EXPECT_EQ(missing, "noSuchFunction");
    platform::unloadLibrary(maths);
    for (const char *refused : {"/lib/x86_64-linux-gnu/libm.so.6", "", "libnot-installed.so.9"}) {
        EXPECT_EQ(platform::loadSystemLibrary(refused), nullptr) << refused;
        EXPECT_NE(platform::lastLibraryError(), "") << refused;
    }
}

TEST(DynamicLibrary, KnowsTheProgramItself) {
    std::string path = platform::programPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical("/proc/self/exe"));
    // readWholeFile is an inline function compiled into this test program, so its address belongs
    // to the program. The paths are compared as they stand, so both calls must spell the path
    // alike.
    EXPECT_EQ(platform::modulePathOf(reinterpret_cast<void *>(&readWholeFile)), path);
    EXPECT_NE(platform::programHandle(), nullptr);
    // The program's handle reaches the symbols of the libraries it was linked with.
    EXPECT_EQ(platform::findSymbol(platform::programHandle(), "getpid"), reinterpret_cast<void *>(&getpid));
}

} // namespace
