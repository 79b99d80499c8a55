/*
 * Derives the names of a packet in its different stages by swapping the last four characters, and
 * recognises those names in any case. workingName and appendWorkingName pass a name without the
 * .pkt ending through unchanged. finishedName and pendingName swap without looking, so their
 * callers must know that the name has an extension to replace.
 */
#include "packet/working_name.h"

#include "text/case_map.h"

namespace {

template <class Text>
bool endsWithFolded(const Text& name, const char* extension) {
  // Without this check a shorter name would put the start of the comparison before its text. The
  // extension passed in must be lower case, since the name is folded first.
  if (name.length < 4) return false;
  return lowerCase(makeText(name.chars + name.length - 4, 4)) == extension;
}

// name with its last four characters replaced by extension, in upper case
// where the extension it replaces ends in a capital.
template <class Text>
Text withExtension(const Text& name, const char* extension) {
  // Built in the caller's text: a path's copy of 4 KiB is no frame of its own.
  Text result = textOf<Text>(name.chars, name.length - 4);
  ShortText tail = makeText(extension);
  // The last character alone decides: "A.PKT" becomes "A.QLW", but "A.Pkt" becomes "A.qlw".
  bool upper = name.chars[name.length - 1] >= 'A' && name.chars[name.length - 1] <= 'Z';
  appendText(result, upper ? upperCase(tail) : tail);
  return result;
}

}  // namespace

template <class Text>
Text workingName(const Text& packetName) {
  return endsWithFolded(packetName, ".pkt") ? withExtension(packetName, ".qlw") : packetName;
}

template <class Text>
void appendWorkingName(Text& text, const Text& packetName) {
  if (!endsWithFolded(packetName, ".pkt")) {
    appendText(text, packetName);
    return;
  }
  appendText(text, packetName.chars, packetName.length - 4u);
  ShortText tail = makeText(".qlw");
  // This repeats the case rule of withExtension; the two must stay alike, or a path built here
  // would differ from the name workingName gives.
  bool upper = packetName.chars[packetName.length - 1] >= 'A' && packetName.chars[packetName.length - 1] <= 'Z';
  appendText(text, upper ? upperCase(tail) : tail);
}

template <class Text>
bool isWorkingName(const Text& name) {
  return endsWithFolded(name, ".qlw");
}

template <class Text>
Text finishedName(const Text& workingName) {
  // The name must have at least four characters, or the length left for its base would be
  // negative.
  return withExtension(workingName, ".pkt");
}

template <class Text>
Text pendingName(const Text& packetName) {
  return withExtension(packetName, ".qlp");
}

template <class Text>
bool isPendingName(const Text& name) {
  return endsWithFolded(name, ".qlp");
}

template <class Text>
bool isReservedName(const Text& name) {
  return isWorkingName(name) || isPendingName(name);
}

// Names found in a folder, and paths.
template ShortText workingName(const ShortText&);
// The template bodies are visible in this file only, so another text type needs its own lines here
// to link.
template LongText workingName(const LongText&);
template void appendWorkingName(ShortText&, const ShortText&);
template void appendWorkingName(LongText&, const LongText&);
template bool isWorkingName(const ShortText&);
template bool isWorkingName(const LongText&);
template ShortText finishedName(const ShortText&);
template LongText finishedName(const LongText&);
template ShortText pendingName(const ShortText&);
template LongText pendingName(const LongText&);
template bool isPendingName(const ShortText&);
template bool isPendingName(const LongText&);
template bool isReservedName(const ShortText&);
template bool isReservedName(const LongText&);
