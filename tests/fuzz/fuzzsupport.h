// fuzzsupport.h — keeps fuzz targets away from the real home folder.
#pragma once

// Points "APPDATA", "USERPROFILE", HOME and XDG_CONFIG_HOME at a fresh temporary folder and makes
// it the working folder, so files that parsers write (misstxt.err, logs) land there. Call once.
void UseFuzzFolders();
