#pragma once
// How the OS/2 and DOS stand-ins show the names of the Linux host's files: as
// they are (OS/2) or as upper-case DOS 8.3 names with ~N aliases for the rest.
#include <cstdint>
#include <string>
#include <vector>

/// How a stand-in shows host names to its target.
enum class NameStyle { Long, Short83 };

/// Attribute bits, alike on DOS and OS/2.
inline constexpr uint8_t kAttrReadOnly = 0x01;
inline constexpr uint8_t kAttrHidden = 0x02;
inline constexpr uint8_t kAttrSystem = 0x04;
inline constexpr uint8_t kAttrVolume = 0x08;
inline constexpr uint8_t kAttrDirectory = 0x10;
inline constexpr uint8_t kAttrArchive = 0x20;

/// One entry of a host directory as a stand-in shows it.
struct HostEntry {
  std::string hostName;   ///< the name on the host
  std::string shownName;  ///< the name the target sees
  uint8_t attributes = 0;
  uint32_t size = 0;     ///< bytes, held at 4 GB - 1
  int64_t modified = 0;  ///< host modification time, seconds since 1970
};

/// True when a and b are equal once a to z are folded to upper case.
bool sameNameFolded(const std::string& a, const std::string& b);
/// The order of directory listings: names compared with a to z folded to upper
/// case, ties by bytes.
bool nameBefore(const std::string& a, const std::string& b);
/// The name with a to z made upper case.
std::string upperName(const std::string& name);
/// True when name, upper-cased, is a valid DOS 8.3 name.
bool isShortName(const std::string& name);
/// The name DOS makes of name: upper case, the base cut to 8 and the extension to 3.
std::string dosNameOf(const std::string& name);
/// Attributes of a host file from its stat mode and name.
uint8_t attributesOf(const std::string& hostName, uint32_t mode);
/// What an alias is made of: the first characters of the name's base (before
/// its last dot, leading dots dropped), as many as an alias keeps, and the first
/// three of its extension, both without blanks and dots, upper case, other
/// characters no 8.3 name holds made "_".
struct AliasKey {
  std::string base;  ///< never empty: "_" for a name that has none
  std::string ext;
};
/// The characters of the base an alias keeps at most (with "~1").
inline constexpr size_t kAliasBaseKept = 6;
/// The alias key of a host name.
AliasKey aliasKeyOf(const std::string& hostName);
/// "BASE~N.EXT" as a FAT volume makes a short name of a long one: the base cut
/// so that base and "~N" fit eight characters, then the extension.
std::string aliasName(const AliasKey& key, int number);
/// dir and name joined by "/".
std::string joinHostPath(const std::string& dir, const std::string& name);
/// Reads the entry hostName of hostDir as a listing shows it in the Long style;
/// false when it is not there.
bool readHostEntry(const std::string& hostDir, const std::string& hostName, HostEntry* entry);
/// Lists a host directory without "." and "..", in nameBefore order, with the
/// names the style shows (for DOS: an 8.3 name as itself in upper case, its first
/// spelling in listing order, every other name under its alias); false when the
/// directory cannot be read.
bool listHostDirectory(const std::string& hostDir, NameStyle style, std::vector<HostEntry>* entries);

/// c in upper case when it is a to z: names are compared and shown that way.
char foldChar(char c);
/// nameBefore without its last rule: names that fold alike compare equal.
bool foldedBefore(const std::string& a, const std::string& b);
