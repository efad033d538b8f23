// kivfilebrowser.h — a folder listing: sub-folders first, then the files matching a pattern, with dates.
#pragma once

#include <string>

#include <FL/Fl_Browser.H>

class KIVFileBrowser : public Fl_Browser {
public:
    KIVFileBrowser(int x, int y, int w, int h, const char* label = nullptr);

    // Lists the folder; returns the number of lines. Folder lines start with "@." and end in a
    // tab; file lines are the name, a tab and the local date "dd.mm.yyyy hh:mm".
    int Load(const std::string& folder);

    std::string folderPath;         // ends in '/'
    std::string pattern;            // "*.kve"; empty or "*.*": every file
    int columnWidths[2] = {0, 0};   // the name column, then the end mark
};
