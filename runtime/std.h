// Text and memory functions that test their preconditions, and the assertion box.
#pragma once

#include <cstddef>
#include <cstdint>

// Shows the assertion box for a failed check. `file` is the source module (a path is cut to its
// base name without extension); `message` and `expression` may be NULL. OK ends the process with
// exit code 0; Cancel returns so that execution continues after the check.
void assertionBox(const char *expression, const char *message, const char *file, int line);

// Number of assertion boxes being shown right now (more than 0 only while one is on screen).
int assertionBoxesShowing();

// Checks whose box names the source file of the check.
#define ASSERT(expression) ((expression) ? (void)0 : assertionBox(#expression, nullptr, __FILE__, __LINE__))
#define ASSERTPR(expression, message)                                                                        \
    ((expression) ? (void)0 : assertionBox(#expression, message, __FILE__, __LINE__))
// Checks with the source module and line given explicitly (the system's own modules name themselves).
#define ASSERT_AT(expression, module, line)                                                                  \
    ((expression) ? (void)0 : assertionBox(#expression, nullptr, module, line))
#define ASSERTPR_AT(expression, message, module, line)                                                       \
    ((expression) ? (void)0 : assertionBox(#expression, message, module, line))
// A check whose box shows a given expression text (e.g. "0" for a state that must not be reached).
#define ASSERT_TEXT(condition, expressionText, message, module, line)                                        \
    ((condition) ? (void)0 : assertionBox(expressionText, message, module, line))

// Memory. Sizes are signed so that the checks on them mean something.
void *MALLOC(int size);                          // zero-filled; "size > 0", else NULL
void FREE(void *pointer);                        // NULL allowed
void *REALLOC(void *pointer, int size);          // size 0 frees; growth zero-filled; "size >= 0"
void MEMCPY(void *dest, const void *src, int n); // overlapping move
void MEMSET(void *pointer, int byte, int n);

// Usable size of a block from MALLOC/REALLOC (0 for NULL).
size_t MEMSIZE(const void *pointer);

// Text.
int STRLEN(const char *s);   // 0 for NULL
char *STRDUP(const char *s); // NULL for NULL; free with FREE
int STRCMP(const char *a, const char *b);
int STRICMP(const char *a, const char *b);
int STRCMPSAFE(const char *a, const char *b, const char *aNull = "", const char *bNull = "");
int STRICMPSAFE(const char *a, const char *b, const char *aNull = "", const char *bNull = "");
int STREQL(const char *a, const char *b);
int STRCASEEQL(const char *a, const char *b);
int STRNINCMP(const char *a, const char *b, int l);
int STRPREFIXICMP(const char *a, const char *prefix);
const char *STRSTR(const char *haystack, const char *needle);
const char *STRCHR(const char *s, int c);
char *STRCPY(char *dest, const char *src);
char *STRNCPY(char *dest, const char *src, int n);
char *STRCAT(char *dest, const char *append);

// 16-bit wide text.
int WSTRLEN(const char16_t *w); // 0 for NULL
char16_t *WIDEN(const char *s); // each byte widened unchanged; NULL for NULL; free with FREE
int WSTRCMP(const char16_t *a, const char16_t *b);
int WIDENCMP(const char16_t *w, const char *s);
