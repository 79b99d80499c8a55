#pragma once
#include "packet/run_settings.h"

/// The run's settings, owned by the driver.
extern RunSettings settings;

/// Fills settings from the parameters and seeds the run's clock values; a user
/// error ends the run through fatalError.
void parseCommandLine();
