#pragma once
// Holding files on the Linux host, for the two layers that run over it (posix/
// and the stand-ins' host): an exclusive flock stands for deny-all sharing.
// Results are errno values, 0 on success.
#include <sys/stat.h>

/// Takes the lock on fd; EWOULDBLOCK while another opener holds the file.
int holdDescriptor(int fd);
/// True when path still names the file open as fd: the name may have gone (or
/// come to another file) between the open and the lock.
bool stillNamed(int fd, const char* path);
/// Holds fd, just opened as path; ENOENT when the name went meanwhile. fd is
/// closed on failure. opened: what the opening's look at fd saw, which spares
/// a second look.
int holdOpenedPath(int fd, const char* path, const struct stat* opened = nullptr);
/// Creates path new (never over a file that exists: EEXIST) and held.
int createHeldPath(const char* path, int* fd);
/// Opens path for reading and writing as a regular file of its own name: a
/// symbolic link (ELOOP) or anything but a regular file (EINVAL) is refused,
/// and the program's own reads leave its access time as it is.
/// opened, where given, gets what the look at the file saw.
int openOwnFile(const char* path, int* fd, struct stat* opened = nullptr);
/// Gives from the name to, never replacing a file (EEXIST); a file another
/// opener holds keeps its name (EWOULDBLOCK), as OS/2, DOS and Windows refuse
/// it; a symbolic link or anything but a regular file keeps it too.
int renameHeldPath(const char* from, const char* to);
/// Gives from the name to, never replacing a file (EEXIST), for a caller that
/// holds the file already.
int renameNoReplace(const char* from, const char* to);
