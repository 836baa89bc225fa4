#include "base/settings.h"

run_settings settings;

void settings_reset() { settings = run_settings{}; }
