// The assertion box and the checked text and memory functions.
#include "runtime/std.h"

#include "platform/debugoutput/debug_output.h"
#include "platform/messagebox/message_box.h"
#include "runtime/processatoms.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <strings.h>

namespace {

// Wraps C library text and memory calls so that many bad arguments are reported through
// assertionBox and then met with a plain fallback, such as NULL, 0 or an empty text. The box
// either ends the process or returns, so the checks are followed by ordinary tests for the case
// where execution goes on. Blocks come zero-filled from calloc, and REALLOC keeps up that rule
// when it resizes them. The count of boxes on screen is shared between threads, hence atomic.
constexpr const char *MODULE = "std";
constexpr int ASSERTION_TEXT_SIZE = 4096;
constexpr const char *ASSERTION_ATOM = "BYPASS_DEACTIVATE_MGR";

std::atomic<int> boxesShowing{0};

// "dir/ptrlist.cpp" -> "ptrlist" into buffer.
void moduleNameOf(const char *file, char *buffer, size_t size) {
    if (file == nullptr) {
        buffer[0] = 0;
        return;
    }
    const char *base = file;
    for (const char *p = file; *p != 0; p++)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    size_t length = std::strlen(base);
    // Only the last dot counts, so "a.b.cpp" gives "a.b", and a name whose only dot comes first is
    // kept whole.
    const char *dot = std::strrchr(base, '.');
    if (dot != nullptr && dot != base)
        length = static_cast<size_t>(dot - base);
    // Too long a name is cut to leave room for the terminator: 255 characters in assertionBox's
    // 256-byte buffer.
    if (length >= size)
        length = size - 1;
    std::memcpy(buffer, base, length);
    buffer[length] = 0;
}

} // namespace

void assertionBox(const char *expression, const char *message, const char *file, int line) {
    // A check that fails while a box is already up stops in the debugger first, before a second
    // box appears.
    if (boxesShowing.load() > 0)
        platform::breakIntoDebugger();

    char module[256];
    moduleNameOf(file, module, sizeof module);
    char text[ASSERTION_TEXT_SIZE];
    if (message != nullptr)
        std::snprintf(text, sizeof text, "\"%s\"\nExpression: %s\nFile: %s\nLine: %d", message,
                      expression != nullptr ? expression : "", module, line);
    else
        std::snprintf(text, sizeof text, "Expression: %s\nFile: %s\nLine: %d",
                      expression != nullptr ? expression : "", module, line);
    // The debug output comes before the box because an OK answer never returns.
    platform::debugOutput(text);
    platform::debugOutput("\n");

    addProcessAtom(ASSERTION_ATOM);
    // Raised before the box opens so that assertionBoxesShowing and nested failures see it;
    // lowered only after the debugger break below.
    boxesShowing++;
    int answer = platform::showMessageBox(text, "Assertion failed",
                                          platform::MESSAGEBOX_OKCANCEL | platform::MESSAGEBOX_TASKMODAL);
    if (answer == platform::ANSWER_OK) {
        // _Exit runs no destructors or atexit handlers and need not flush streams, so open output
        // is flushed by hand.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    platform::breakIntoDebugger();
    deleteProcessAtom(ASSERTION_ATOM);
    boxesShowing--;
}

int assertionBoxesShowing() {
    return boxesShowing.load();
}

void *MALLOC(int size) {
    ASSERT_AT(size > 0, MODULE, __LINE__);
    if (size <= 0)
        return nullptr;
    return std::calloc(1, static_cast<size_t>(size));
}

void FREE(void *pointer) {
    std::free(pointer);
}

size_t MEMSIZE(const void *pointer) {
    return pointer == nullptr ? 0 : malloc_usable_size(const_cast<void *>(pointer));
}

void *REALLOC(void *pointer, int size) {
    ASSERT_AT(size >= 0, MODULE, __LINE__);
    if (size < 0)
        return nullptr;
    if (size == 0) {
        std::free(pointer);
        return nullptr;
    }
    if (pointer == nullptr)
        return std::calloc(1, static_cast<size_t>(size));
    // Every byte past the requested size is kept zero, so growth is zero-filled from the old size.
    size_t oldUsable = malloc_usable_size(pointer);
    void *resized = std::realloc(pointer, static_cast<size_t>(size));
    // A failed realloc leaves the old block valid, and the caller still owns it.
    if (resized == nullptr)
        return nullptr;
    size_t newUsable = malloc_usable_size(resized);
    // Growing from a usable 24 bytes to 100 clears from byte 24 on. Shrinking to 10 clears from
    // byte 10, so that a later growth to 20 finds zeros there and not old data.
    size_t zeroFrom = oldUsable < static_cast<size_t>(size) ? oldUsable : static_cast<size_t>(size);
    if (newUsable > zeroFrom)
        std::memset(static_cast<char *>(resized) + zeroFrom, 0, newUsable - zeroFrom);
    return resized;
}

void MEMCPY(void *dest, const void *src, int n) {
    ASSERT_AT(dest != NULL, MODULE, __LINE__);
    ASSERT_AT(src != NULL, MODULE, __LINE__);
    ASSERT_AT(n >= 0, MODULE, __LINE__);
    if (dest == nullptr || src == nullptr || n <= 0)
        return;
    // memmove allows overlap, which TList::delByPos relies on when it shifts its tail down by one.
    std::memmove(dest, src, static_cast<size_t>(n));
}

void MEMSET(void *pointer, int byte, int n) {
    ASSERT_AT(n >= 0, MODULE, __LINE__);
    if (pointer == nullptr || n <= 0)
        return;
    std::memset(pointer, byte, static_cast<size_t>(n));
}

int STRLEN(const char *s) {
    return s == nullptr ? 0 : static_cast<int>(std::strlen(s));
}

char *STRDUP(const char *s) {
    if (s == nullptr)
        return nullptr;
    // Zero-filled like every runtime block, so that REALLOC's growth of it reads as zero too.
    size_t length = std::strlen(s);
    char *copy = static_cast<char *>(std::calloc(length + 1, 1));
    if (copy != nullptr)
        std::memcpy(copy, s, length + 1);
    return copy;
}

// Both texts checked; after Cancel a NULL compares as "".
#define CHECK_TWO_TEXTS(a, b)                                                                                \
    ASSERT_TEXT(a != nullptr, "str1!=NULL", nullptr, MODULE, __LINE__);                                      \
    ASSERT_TEXT(b != nullptr, "str2!=NULL", nullptr, MODULE, __LINE__);                                      \
    if (a == nullptr)                                                                                        \
        a = "";                                                                                              \
    if (b == nullptr)                                                                                        \
        b = "";

int STRCMP(const char *a, const char *b) {
    CHECK_TWO_TEXTS(a, b);
    return std::strcmp(a, b);
}

int STRICMP(const char *a, const char *b) {
    CHECK_TWO_TEXTS(a, b);
    return strcasecmp(a, b);
}

// No assertion here: a NULL text compares as its substitute, and a NULL substitute as "". With a
// NULL and aNull "x", it is "x" that is compared with b.
int STRCMPSAFE(const char *a, const char *b, const char *aNull, const char *bNull) {
    return std::strcmp(a != nullptr ? a : (aNull != nullptr ? aNull : ""),
                       b != nullptr ? b : (bNull != nullptr ? bNull : ""));
}

int STRICMPSAFE(const char *a, const char *b, const char *aNull, const char *bNull) {
    return strcasecmp(a != nullptr ? a : (aNull != nullptr ? aNull : ""),
                      b != nullptr ? b : (bNull != nullptr ? bNull : ""));
}

// Returns 1 for equal texts, where STRCMP returns 0.
int STREQL(const char *a, const char *b) {
    CHECK_TWO_TEXTS(a, b);
    return std::strcmp(a, b) == 0;
}

int STRCASEEQL(const char *a, const char *b) {
    CHECK_TWO_TEXTS(a, b);
    return strcasecmp(a, b) == 0;
}

int STRNINCMP(const char *a, const char *b, int l) {
    CHECK_TWO_TEXTS(a, b);
    ASSERT_TEXT(l >= 0, "l>=0", nullptr, MODULE, __LINE__);
    // Zero characters compare as equal; a negative l ends here after its assertion.
    if (l <= 0)
        return 0;
    return strncasecmp(a, b, static_cast<size_t>(l));
}

// Comparing only as many characters as prefix has makes 0 mean that a starts with prefix, ignoring
// case. An empty prefix matches any text.
int STRPREFIXICMP(const char *a, const char *prefix) {
    return STRNINCMP(a, prefix, STRLEN(prefix));
}

const char *STRSTR(const char *haystack, const char *needle) {
    ASSERT_TEXT(haystack != nullptr, "str != NULL", nullptr, MODULE, __LINE__);
    ASSERT_TEXT(needle != nullptr, "str != NULL", nullptr, MODULE, __LINE__);
    if (haystack == nullptr || needle == nullptr)
        return nullptr;
    return std::strstr(haystack, needle);
}

const char *STRCHR(const char *s, int c) {
    ASSERT_TEXT(s != nullptr, "str != NULL", nullptr, MODULE, __LINE__);
    if (s == nullptr)
        return nullptr;
    return std::strchr(s, c);
}

// The caller must supply room for src and its terminator.
char *STRCPY(char *dest, const char *src) {
    ASSERT_TEXT(dest != nullptr, "dest != NULL", nullptr, MODULE, __LINE__);
    ASSERT_TEXT(src != nullptr, "src != NULL", nullptr, MODULE, __LINE__);
    if (dest == nullptr || src == nullptr)
        return dest;
    return std::strcpy(dest, src);
}

// Carries over strncpy's rules: with n 4, "ab" is padded with two zeros, while "abcd" fills all
// four places and leaves dest without a terminator.
char *STRNCPY(char *dest, const char *src, int n) {
    ASSERT_TEXT(dest != nullptr, "dest != NULL", nullptr, MODULE, __LINE__);
    ASSERT_TEXT(src != nullptr, "src != NULL", nullptr, MODULE, __LINE__);
    if (dest == nullptr || src == nullptr || n <= 0)
        return dest;
    return std::strncpy(dest, src, static_cast<size_t>(n));
}

char *STRCAT(char *dest, const char *append) {
    ASSERT_TEXT(dest != nullptr, "dest != NULL", nullptr, MODULE, __LINE__);
    ASSERT_TEXT(append != nullptr, "append != NULL", nullptr, MODULE, __LINE__);
    if (dest == nullptr || append == nullptr)
        return dest;
    return std::strcat(dest, append);
}

int WSTRLEN(const char16_t *w) {
    if (w == nullptr)
        return 0;
    int length = 0;
    while (w[length] != 0)
        length++;
    return length;
}

char16_t *WIDEN(const char *s) {
    if (s == nullptr)
        return nullptr;
    size_t length = std::strlen(s);
    // The extra zeroed unit is the terminator.
    auto *wide = static_cast<char16_t *>(std::calloc(length + 1, sizeof(char16_t)));
    if (wide == nullptr)
        return nullptr;
    // Going through unsigned char keeps bytes from 128 up positive: 0xE9 becomes 0x00E9, where a
    // signed char would give 0xFFE9.
    for (size_t i = 0; i < length; i++)
        wide[i] = static_cast<unsigned char>(s[i]);
    return wide;
}

int WSTRCMP(const char16_t *a, const char16_t *b) {
    ASSERT_AT(a != NULL, MODULE, __LINE__);
    ASSERT_AT(b != NULL, MODULE, __LINE__);
    static const char16_t empty[1] = {0};
    if (a == nullptr)
        a = empty;
    if (b == nullptr)
        b = empty;
    // Stops at the first difference or at the end of a; if b ends first, its 0 already differs.
    while (*a != 0 && *a == *b) {
        a++;
        b++;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int WIDENCMP(const char16_t *w, const char *s) {
    // A NULL s widens to NULL, so WSTRCMP raises its assertion and compares w with an empty text.
    char16_t *wide = WIDEN(s);
    int result = WSTRCMP(w, wide);
    std::free(wide);
    return result;
}
