// textmodel.h — the few things the telegram texts and name tables ask of the project and settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Kept behind this interface so the texts work (and are tested) without a live project.
// Implementations take whatever lock they need themselves.
class TextModel {
public:
    virtual ~TextModel() = default;

    // The program's own bus id (the setting "VekPlusId").
    virtual int OwnBusId() const = 0;
    // True when module (segment, module) carries an I-Port device of that type byte.
    virtual bool HasIPortDevice(int segment, int module, int deviceType) const = 0;
    // UTF-8 name of a module or of a group of the segment; empty when it has none.
    virtual std::string ModuleName(int segment, int module) const = 0;
    virtual std::string GroupName(int segment, int group) const = 0;
    // Fresh feature bits (newer firmware 1, four outputs 2, coarse steps 4) of an existing module;
    // stale 8 asks to compute them again next time.
    virtual std::optional<std::uint8_t> ModuleFeatures(int segment, int module) const = 0;
};

// The program installs the live project's model at start, tests a model of their own; nullptr
// uninstalls it. Until one is installed every question is logged as an error and answered empty.
void SetTextModel(const TextModel* model);
const TextModel& CurrentTextModel();
// Whether a model is installed (the program's list of seams reports it).
bool TextModelInstalled();
