// FOPEN and friends: C-library files first, the host for files the system cannot open.
#include "runtime/fileio.h"

#include "runtime/encodedstr.h"
#include "runtime/hostapi.h"
#include "runtime/pathparse.h"
#include "runtime/ptrlist.h"
#include "runtime/runtime_string.h"
#include "runtime/std.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

namespace {

// Handles the host opened for this component; a lock keeps the list sound when two threads open files.
std::mutex &hostFilesLock() {
    static std::mutex lock;
    return lock;
}

PtrList<void> &hostFiles() {
    static PtrList<void> files;
    return files;
}

bool takeHostFile(void *handle) {
    std::lock_guard<std::mutex> guard(hostFilesLock());
    if (!hostFiles().haveItem(handle))
        return false;
    hostFiles().removeItem(handle);
    return true;
}

// Opens through the system: the path converted to the native encoding, or unchanged when the host
// offers no conversion. (Linux has no wide file API, so the UTF-16 form is never used.)
FILE *openWithSystem(const char *path, const char *mode) {
    EncodedStr native;
    int converted = native.convertFromUtf8(Encoding::native, path);
    if (converted == ENCODEDSTR_NO_SERVICE)
        return std::fopen(path, mode);
    if (converted <= 0 || native.getEncodedBuffer() == nullptr)
        return nullptr;
    // The converted text need not be terminated: copy exactly its length.
    int length = converted < native.getBufferSize() ? converted : native.getBufferSize();
    MemBlock text(length + 1);
    if (text.getMemory() == nullptr)
        return nullptr;
    MEMCPY(text.getMemory(), native.getEncodedBuffer(), length);
    return std::fopen(text.as<char>(), mode);
}

// Resolves "." and ".." components; false when ".." climbs above the first component.
// A leading '/' (the root) is kept so that an absolute path stays absolute.
bool collapseDots(const char *path, String &rebuilt) {
    PathParser parser(path, "\\/");
    PtrList<char> kept; // components of the parser, not owned
    for (int i = 0; i < parser.getNumStrings(); i++) {
        const char *component = parser.enumString(i);
        if (std::strcmp(component, "..") == 0) {
            if (kept.getNumItems() == 0)
                return false;
            kept.removeByPos(kept.getNumItems() - 1);
        } else if (std::strcmp(component, ".") != 0) {
            kept.addItem(const_cast<char *>(component));
        }
    }
    rebuilt.setValue(path[0] == '/' ? "/" : "");
    for (int i = 0; i < kept.getNumItems(); i++) {
        rebuilt.cat(kept.enumItem(i));
        if (i + 1 < kept.getNumItems())
            rebuilt.cat("/");
    }
    return true;
}

} // namespace

FILE *FOPEN(const char *path, const char *mode) {
    if (path == nullptr || mode == nullptr)
        return nullptr;
    if (STRNINCMP(path, "file:", 5) == 0)
        path += 5;

    FILE *opened = openWithSystem(path, mode);
    if (opened != nullptr)
        return opened;

    String rebuilt;
    if (std::strstr(path, "..") != nullptr) {
        if (!collapseDots(path, rebuilt))
            return nullptr;
        path = rebuilt.getValueSafe();
    }

    if (api == nullptr)
        return nullptr;
    void *handle = api->fileOpen(path, mode);
    if (handle == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(hostFilesLock());
    hostFiles().addItem(handle);
    return static_cast<FILE *>(handle);
}

int FCLOSE(FILE *handle) {
    if (handle == nullptr)
        return EOF;
    if (takeHostFile(handle)) {
        if (api != nullptr)
            api->fileClose(handle);
        return 0;
    }
    return std::fclose(handle);
}

bool isHostFile(FILE *handle) {
    std::lock_guard<std::mutex> guard(hostFilesLock());
    return handle != nullptr && hostFiles().haveItem(handle);
}

char *FGETS(char *buffer, int size, FILE *handle) {
    if (buffer == nullptr || size <= 0 || handle == nullptr)
        return nullptr;
    if (!isHostFile(handle))
        return std::fgets(buffer, size, handle);

    int stored = 0;
    bool first = true;
    while (stored < size - 1) {
        char byte = 0;
        int read = api != nullptr ? api->fileRead(&byte, 1, handle) : 0;
        if (read != 1) {
            if (first)
                return nullptr;
            break;
        }
        first = false;
        if (byte == '\r')
            continue;
        if (byte == '\n')
            break;
        buffer[stored++] = byte;
    }
    buffer[stored] = 0;
    return buffer;
}

int FREAD(void *buffer, int count, FILE *handle) {
    if (buffer == nullptr || count <= 0 || handle == nullptr)
        return 0;
    if (isHostFile(handle)) {
        int read = api != nullptr ? api->fileRead(buffer, count, handle) : 0;
        return read < 0 ? 0 : (read > count ? count : read);
    }
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), handle));
}

int FWRITE(const void *buffer, int count, FILE *handle) {
    if (buffer == nullptr || count <= 0 || handle == nullptr || isHostFile(handle))
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, static_cast<size_t>(count), handle));
}

int FPRINTF(FILE *handle, const char *format, ...) {
    if (handle == nullptr || format == nullptr || isHostFile(handle))
        return -1;
    va_list arguments;
    va_start(arguments, format);
    int written = std::vfprintf(handle, format, arguments);
    va_end(arguments);
    return written;
}
