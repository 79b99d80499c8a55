#pragma once
// What the POSIX layer's file operations share; no file outside posix/ but its
// tests includes it.
#include "platform/platform.h"

/// The descriptor behind a handle.
int descriptorOf(FileHandle file);
/// errno of the call that just failed, never 0.
int lastErrno();
/// Opens path with the flags (O_CREAT makes it with mode 0666 less the umask)
/// and keeps it only when it is a regular file; a result code.
int openRegular(const PathText& path, int flags, FileHandle* file);
/// How many names the search keeps at once, at most: each batch costs a read
/// of the whole folder. Its 32 KiB of names bound it as well.
extern size_t searchBatchNames;
/// True when pattern holds no '[' and no '\\': maskMatches can then match it
/// without fnmatch.
bool plainMask(const char* pattern);
/// Whether name matches the search pattern as fnmatch with FNM_PERIOD matches
/// it (in the "C" locale the program keeps), a plain one without the call.
bool maskMatches(const char* pattern, const char* name, bool plain);
