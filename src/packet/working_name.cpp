#include "packet/working_name.h"

#include "text/case_map.h"

namespace {

bool endsWithFolded(const ShortText& name, const char* extension) {
  if (name.length < 4) return false;
  return lowerCase(makeText(name.chars + name.length - 4, 4)) == extension;
}

// name with its last four characters replaced by extension, in upper case
// where the extension it replaces ends in a capital.
ShortText withExtension(const ShortText& name, const char* extension) {
  ShortText result = makeText(name.chars, name.length - 4);
  ShortText tail = makeText(extension);
  bool upper = name.chars[name.length - 1] >= 'A' && name.chars[name.length - 1] <= 'Z';
  return result + (upper ? upperCase(tail) : tail);
}

}  // namespace

ShortText workingName(const ShortText& packetName) {
  return endsWithFolded(packetName, ".pkt") ? withExtension(packetName, ".qlw") : packetName;
}

bool isWorkingName(const ShortText& name) { return endsWithFolded(name, ".qlw"); }

ShortText finishedName(const ShortText& workingName) { return withExtension(workingName, ".pkt"); }

ShortText pendingName(const ShortText& packetName) { return withExtension(packetName, ".qlp"); }

bool isPendingName(const ShortText& name) { return endsWithFolded(name, ".qlp"); }

bool isReservedName(const ShortText& name) { return isWorkingName(name) || isPendingName(name); }
