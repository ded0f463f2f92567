// File access: C-library files with the host as fallback (FOPEN, FCLOSE, FGETS, FREAD, FPRINTF)
// and the raw file handles of the song readers.
#pragma once

#include "platform/files/raw_file.h"

#include <cstdio>

// Opens path ("file:" prefix allowed) with a C-library mode; when the system cannot open it, the
// host is asked. NULL when neither can. Host-opened handles work with FCLOSE, FGETS and FREAD only.
FILE *FOPEN(const char *path, const char *mode);
int FCLOSE(FILE *handle);
// Reads one line of at most size-1 bytes. For host files "\r" is dropped and "\n" ends the line
// without being stored; NULL when not even the first byte could be read.
char *FGETS(char *buffer, int size, FILE *handle);
// Reads up to count bytes; answers the number read (0 at the end).
int FREAD(void *buffer, int count, FILE *handle);
// Writes through the C library; only for files the system opened (host files answer 0).
int FWRITE(const void *buffer, int count, FILE *handle);
int FPRINTF(FILE *handle, const char *format, ...) __attribute__((format(printf, 2, 3)));
// True when the handle was opened by the host.
bool isHostFile(FILE *handle);

// Raw file handles.
using platform::closeFile;
using platform::FileHandle;
using platform::fileSize;
using platform::flushFile;
using platform::INVALID_FILE_HANDLE;
using platform::openForRead;
using platform::openForWrite;
using platform::readExact;
using platform::seekTo;
using platform::writeExact;
