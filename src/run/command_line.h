#pragma once
#include "packet/run_settings.h"

/// The run's settings, owned by the driver.
extern RunSettings settings;

/// Fills settings from the parameters; a user error ends the run through
/// fatalError. A generated packet name draws on serialState: the driver seeds
/// it first.
void parseCommandLine();

/// Parameter n as a path: on Linux whole, as long as the system passed it, up
/// to what a path holds (paramTooLong tells a longer one); elsewhere paramStr.
PathText paramPath(int n);
/// Linux: parameter n is longer than a path holds. It is refused by name,
/// never cut into the path of another file.
bool paramTooLong(int n);
