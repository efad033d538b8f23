// toolwindows.h — what the bus tools ask of the command editor, the target dialog and the periodically updated status and diagnosis windows; the subsystems that own them fill it in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/updateintervalthread.h"
#include "database/codecs/commandrecord.h"

// The 3-byte command target: group flag (1: byte 2 is a group), segment, module or group;
// 255 stands for none.
using CommandTargetBytes = std::array<std::uint8_t, 3>;

inline constexpr int kStatusWindowKind = 0;
inline constexpr int kAnalogStatusWindowKind = 1;
inline constexpr int kDiagnosticWindowKind = 2;

// The screen side of a window the update thread gives its slow work at its interval and the
// tick its fast work.
class UpdateIntervalWindow : public UpdateIntervalBase {
public:
    using UpdateIntervalBase::UpdateIntervalBase;
    // Shows the window; one already shown comes to the front.
    virtual void Show() = 0;
};

// The defaults are the program's own: the target dialog, the status, analog status and
// diagnosis windows on the program's update thread; the editor is missing (nothing opens).
class ToolWindows {
public:
    virtual ~ToolWindows() = default;

    // The modal target dialog: mode 0 modules and groups, 1 modules only. `target` is the start
    // and the result; false when cancelled.
    virtual bool SelectCommandTarget(int ownerSegment, int ownerModule, CommandTargetBytes& target,
                                     const std::string& heading, int mode);
    // The command editor. Flag 0x80: the program is the source and the editor sends the
    // command itself; 0x01: raw programming commands are offered. current: the slot's record,
    // null when the program is the source. False when it was open already or was cancelled.
    virtual bool ShowCommandEditor(int sourceSegment, int sourceModule, int targetSegment, int targetModule,
                                   int groupFlag, const std::string& caption, int flags, CommandRecord& output,
                                   const CommandRecord* current);

    // New windows (segment 0: the own segment); the tool shows and registers them. They live as
    // long as their owner keeps them. Null when there is none.
    virtual UpdateIntervalWindow* MakeStatusWindow(int kind, int segment, int module, const std::string& title,
                                                   int x, int y);
    virtual UpdateIntervalWindow* MakeDiagnosticWindow(const std::string& title, int x, int y);
    // Takes back a window it made that nobody keeps any longer.
    virtual void DeleteWindow(UpdateIntervalWindow* window);

    // The update thread's registry, made on first use. A hidden window leaves it.
    virtual UpdateIntervalWindow* FindWindow(int segment, int module, int kind);
    virtual void Register(UpdateIntervalWindow* window, int intervalSeconds);
    // Starts the update thread unless it runs; called after a registration only.
    virtual void StartUpdateThread();
};

// The subsystems of the editor and the windows install theirs; tests a recorder. nullptr
// restores the defaults.
void SetToolWindows(ToolWindows* windows);
// Whether tool windows other than the defaults are installed.
bool ToolWindowsInstalled();
// The tool windows in place now: the installed ones or the defaults.
ToolWindows& InstalledToolWindows();
