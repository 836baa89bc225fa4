/*
 * Holds the global settings and builds data file names from them: exe_dir "/opt/vux/" and name
 * "a.dat" give "/opt/vux/font/a.dat" from font_path.
 */
#include "base/settings.h"

run_settings settings;

void settings_reset() { settings = run_settings{}; }

namespace {

std::string data_path(std::string_view folder, std::string_view name) {
  std::string path = settings.exe_dir;
  path.append(folder).append("/").append(name);
  return path;
}

}  // namespace

std::string font_path(std::string_view name) { return data_path("font", name); }
std::string exe_path(std::string_view name) { return data_path("exe", name); }
