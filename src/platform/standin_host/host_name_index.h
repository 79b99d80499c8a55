#pragma once
// Lookups of host names without regard to case, as OS/2 and DOS make them. A
// directory that is looked into again and again (the input folder of a run over
// many files, the folder a run rolls packets over in) would otherwise be read
// whole at every lookup. So the names of the last few directories are kept,
// sorted, and inotify keeps them current, against other processes too. A
// directory that cannot be watched, or that lies on a network file system where
// changes from other machines are not reported, is read at every lookup.
#include <functional>
#include <string>

/// The first name of hostDir in listing order (nameBefore) that equals name
/// without regard to case; false when no name does or hostDir cannot be read.
bool firstFoldedName(const std::string& hostDir, const std::string& name, std::string* first);
/// The host name of hostDir that DOS shows as shownName, an 8.3 name or an
/// alias; false when no name shows so.
bool hostNameShownAs(const std::string& hostDir, const std::string& shownName, std::string* hostName);
/// The name DOS shows for the host name hostName of hostDir, an 8.3 name or an
/// alias; false when hostDir holds no such name or cannot be watched.
bool shownNameOfHost(const std::string& hostDir, const std::string& hostName, std::string* shownName);
/// Calls take(hostName, shownName) for every name of hostDir in listing order,
/// from the kept names; shownName is the DOS name when dosNames is set, else
/// the host name. False, with no call, when hostDir cannot be watched.
bool forEachKeptName(const std::string& hostDir, bool dosNames,
                     const std::function<void(const std::string&, const std::string&)>& take);
/// Forgets every kept directory and stops watching it.
void forgetNameIndexes();
