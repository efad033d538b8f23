// savekinds.h — the kinds of file the program saves, each in two versions that can be told apart afterwards.
#pragma once

#include <functional>
#include <span>
#include <string>

// Every file the program writes goes through one of these saves: the project and the module
// template have files of their own, the ini files share one writer, the dimming curves another,
// and recordings, exports, logs and the feedback archive hand whole texts to the durable writer.
struct SaveKind {
    const char* name;   // the file's name, which also names the kind
    // Saves version 0 or 1 of the kind's content; false when the save failed.
    std::function<bool(const std::string& path, int version)> save;
    // The version the file holds when it reads back whole as a file of its kind, else -1.
    std::function<int(const std::string& path)> version;
};

std::span<const SaveKind> SaveKinds();
const SaveKind* FindSaveKind(const std::string& name);
