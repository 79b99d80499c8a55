#pragma once
// The aliases under which DOS shows the host names that no 8.3 name shows. An
// alias is the name's base cut to six characters (fewer as the number grows),
// "~N" and the extension's first three, numbered from 1 in listing order past
// every 8.3 name and alias taken. Only names that share the alias's first
// characters and its extension can take the same alias, so each alias is
// worked out from those names alone, read from the folder anew each time: no
// list of the whole folder is kept. An alias once shown stays with its name for
// the rest of the run while the name is there and no 8.3 name takes it, even
// when names that sort before it come meanwhile.
#include <string>
#include <vector>

/// The aliases of names, host names of hostDir that show under an alias (no
/// 8.3 name, or a later spelling of one), in the same order. A name that is not
/// there gets the first alias of its row.
void aliasesInFolder(const std::string& hostDir, const std::vector<std::string>& names,
                     std::vector<std::string>* aliases);
/// The host name of hostDir shown under alias, an upper-case "BASE~N.EXT";
/// false when no name shows so.
bool hostNameOfAlias(const std::string& hostDir, const std::string& alias, std::string* hostName);
/// The alias hostDir/hostName was shown under, when no other name was shown
/// so; it is still its alias while the name needs one and no 8.3 name takes it.
bool keptAliasOf(const std::string& hostDir, const std::string& hostName, std::string* alias);
/// The host name alone shown under alias in hostDir, on the same terms.
bool keptHostOf(const std::string& hostDir, const std::string& alias, std::string* hostName);
/// Forgets every alias shown so far.
void forgetAliases();
