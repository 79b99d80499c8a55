#pragma once
// Lookups of host names without regard to case, as OS/2 and DOS make them. A
// directory that is looked into again and again (the input folder of a run over
// many files, the folder a run rolls packets over in) would otherwise be read
// whole at every lookup. So the names of the last few directories are kept,
// found by their hash, and inotify keeps them current, against other processes too. A
// directory that cannot be watched, or that lies on a network file system where
// changes from other machines are not reported, is read at every lookup, and so
// is one of more names than are kept (a run over a large folder finds its files
// by a search, which gives each file's entry as it hands it out).
#include <sys/stat.h>

#include <string>

/// The first name of hostDir in listing order (nameBefore) that equals name
/// without regard to case; false when no name does or hostDir cannot be read.
bool firstFoldedName(const std::string& hostDir, const std::string& name, std::string* first);
/// Forgets every kept directory and stops watching it.
void forgetNameIndexes();
/// What a resolution has just seen of hostDir: the lookups in it take that
/// rather than looking at it again, until the resolution ends it (looked null).
void lendFolderLook(const std::string& hostDir, const struct stat* looked);
