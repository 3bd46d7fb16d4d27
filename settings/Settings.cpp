/*
 * Defines the process-wide settings object, which starts out with the header's defaults.
 */
#include "settings/Settings.h"

Settings g_settings;
