#pragma once
// File services of the OS/2 and DOS stand-ins on the Linux host, with the rules
// of those systems the host does not have: a file without write permission is
// read-only, directories cannot be opened as files, a full disk shortens a write.
#include <cstdint>
#include <string>

#include "platform/standin_host/host_paths.h"

/// What a stand-in opens a host file for.
enum class HostAccess { Read, Write, ReadWrite };

/// The HostError for an errno value; fd names the file the call was about, or -1.
HostError hostErrorOf(int error, int fd);
/// Opens an existing file.
HostError hostOpenExisting(const std::string& targetPath, NameStyle style, HostAccess access, int* fd);
/// The same for a path the caller has resolved already.
HostError hostOpenResolved(const ResolvedPath& path, HostAccess access, int* fd);
/// Creates a file for reading and writing, or empties an existing one.
HostError hostCreateFile(const std::string& targetPath, NameStyle style, int* fd);
/// The same for a path the caller has resolved already.
HostError hostCreateResolved(const ResolvedPath& path, int* fd);
/// Opens an existing file for reading and writing and holds it (an exclusive
/// flock): SharingViolation while another holds it.
HostError hostOpenHeld(const ResolvedPath& path, int* fd);
/// Creates a file for reading and writing and holds it; FileExists when the name
/// exists, which is left untouched.
HostError hostCreateHeld(const ResolvedPath& path, int* fd);
/// Gives a file a new name: FileExists when `to` exists (nothing is replaced),
/// SharingViolation while another holds `from`.
HostError hostRename(const ResolvedPath& from, const ResolvedPath& to);
/// Deletes a file.
HostError hostDeleteFile(const std::string& targetPath, NameStyle style);
/// Reads up to count bytes; *got is less only at the end of the file.
HostError hostRead(int fd, void* buffer, uint32_t count, uint32_t* got);
/// Writes count bytes; a full disk stops it with DiskFull and *written < count.
HostError hostWrite(int fd, const void* bytes, uint32_t count, uint32_t* written);
/// Moves the position (whence as for lseek) and gives the new one.
HostError hostSeek(int fd, int64_t offset, int whence, uint32_t* position);
/// Cuts or extends the file to size bytes.
HostError hostSetSize(int fd, uint32_t size);
/// Closes the file.
HostError hostClose(int fd);
