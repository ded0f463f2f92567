// Dynamic libraries on Linux: dlopen/dlsym/dladdr, RTLD_NOLOAD for libraries already in the process.
#include "platform/dynlib/dynamic_library.h"
#include "platform/dynlib/system_library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace platform {

namespace {

thread_local std::string lastError;

void rememberError(const char *fallback) {
    const char *text = dlerror();
    lastError = text != nullptr ? text : fallback;
}

bool hasSeparator(const char *path) {
    return std::strchr(path, '/') != nullptr;
}

const char *baseName(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Full paths of every loaded library whose file name is the given one.
std::vector<std::string> loadedPathsNamed(const char *name) {
    struct Search {
        const char *name;
        std::vector<std::string> paths;
    } search{name, {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *search = static_cast<Search *>(data);
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != 0 &&
                std::strcmp(baseName(info->dlpi_name), search->name) == 0)
                search->paths.emplace_back(info->dlpi_name);
            return 0;
        },
        &search);
    return search.paths;
}

// Loads a path or a system library's file name, its own references bound at once.
ModuleHandle openLibrary(const char *name) {
    dlerror();
    void *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        rememberError("cannot load library");
    else
        lastError.clear();
    return handle;
}

} // namespace

ModuleHandle loadLibrary(const char *path) {
    if (path == nullptr || path[0] == 0) {
        lastError = "no library path given";
        return nullptr;
    }
    // A bare file name would be looked up along the library search path, where another folder
    // could shadow the intended library.
    if (!hasSeparator(path)) {
        lastError = std::string(path) + ": not a path to a library file";
        return nullptr;
    }
    return openLibrary(path);
}

ModuleHandle loadLibraryBeside(const void *address, const char *fileName) {
    std::string beside = modulePathOf(address);
    size_t slash = beside.find_last_of('/');
    if (slash == std::string::npos) {
        lastError = std::string("the program's folder is unknown, so ") + fileName + " cannot be found";
        return nullptr;
    }
    return loadLibrary((beside.substr(0, slash + 1) + fileName).c_str());
}

ModuleHandle loadSystemLibrary(const char *soname) {
    if (soname == nullptr || soname[0] == 0 || hasSeparator(soname)) {
        lastError = "not the file name of a system library";
        return nullptr;
    }
    return openLibrary(soname);
}

ModuleHandle findLoadedLibrary(const char *path) {
    if (path == nullptr || path[0] == 0) {
        lastError = "no library path given";
        return nullptr;
    }
    dlerror();
    if (hasSeparator(path)) {
        void *handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        if (handle == nullptr)
            rememberError("library not loaded");
        return handle;
    }
    // A file name: match the loaded libraries by their file name, never searching for a file.
    for (const std::string &loaded : loadedPathsNamed(path)) {
        void *handle = dlopen(loaded.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr)
            return handle;
    }
    lastError = std::string(path) + ": library not loaded";
    return nullptr;
}

void *findSymbol(ModuleHandle module, const char *name) {
    if (module == nullptr || name == nullptr) {
        lastError = "no library or symbol name given";
        return nullptr;
    }
    dlerror();
    void *symbol = dlsym(module, name);
    if (symbol == nullptr)
        rememberError("symbol not found");
    return symbol;
}

void unloadLibrary(ModuleHandle module) {
    if (module != nullptr)
        dlclose(module);
}

std::string lastLibraryError() {
    return lastError;
}

std::string programPath() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

ModuleHandle programHandle() {
    // The main program is never unloaded, so the reference this takes is harmless.
    static ModuleHandle handle = dlopen(nullptr, RTLD_NOW);
    return handle;
}

std::string modulePathOf(const void *address) {
    Dl_info info{};
    link_map *map = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr)
        return {};
    // The main program's entry has no name of its own.
    if (map->l_name == nullptr || map->l_name[0] == 0)
        return programPath();
    return map->l_name;
}

} // namespace platform
