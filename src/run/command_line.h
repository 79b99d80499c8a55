#pragma once
#include "packet/run_settings.h"

/// The run's settings, owned by the driver.
extern RunSettings settings;

/// Fills settings from the parameters; a user error ends the run through
/// fatalError. A generated packet name draws on serialState: the driver seeds
/// it first.
void parseCommandLine();
