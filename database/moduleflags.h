// moduleflags.h — the bits of the model, segment and module flag words.
#pragma once

#include <cstdint>

// The model flags word. The connection option word brings kSearch, kStampOnly, kReadScenes,
// kStepQuery and kAllIds with it.
namespace ModelFlag {
inline constexpr std::uint32_t kEmpty = 0x1;            // no project loaded
inline constexpr std::uint32_t kLoaded = 0x2;           // the project came from a file
inline constexpr std::uint32_t kUnsaved = 0x4;
inline constexpr std::uint32_t kSearch = 0x10;          // a module search follows the segment scan
// Read the modules the search found; the change-stamp comparison then leaves the differs mark alone.
inline constexpr std::uint32_t kStampOnly = 0x20;
inline constexpr std::uint32_t kReadScenes = 0x40;      // light scenes are read with the module data
inline constexpr std::uint32_t kReadFinished = 0x80;
inline constexpr std::uint32_t kStepQuery = 0x100;      // the dimming-step survey runs after the read
inline constexpr std::uint32_t kStepKnown = 0x200;
inline constexpr std::uint32_t kGlobalStep = 0x400;     // the survey found both step modes
inline constexpr std::uint32_t kAllIds = 0x1000;        // identity requests go to every id
inline constexpr std::uint32_t kBroadcastScan = 0x2000; // the module search runs
inline constexpr std::uint32_t kPasswordForAll = 0x4000;
inline constexpr std::uint32_t kChanged = 0x8000;       // the next tick refreshes tree and views
inline constexpr std::uint32_t kUnknownTargets = 0x10000;
// What the user-interface tick clears when it takes the end of a read.
inline constexpr std::uint32_t kReadEndBits = kSearch | kStampOnly | kReadFinished | kStepQuery | kStepKnown;
// What a cleared scan leaves behind: the search and read options and the scan bits.
inline constexpr std::uint32_t kScanStateBits =
    kBroadcastScan | kAllIds | kReadFinished | kReadScenes | kStampOnly | kSearch;
}  // namespace ModelFlag

namespace SegmentFlag {
inline constexpr std::uint32_t kEdited = 0x1;
inline constexpr std::uint32_t kChanged = 0x4;
inline constexpr std::uint32_t kAnswered = 0x8;             // answered the segment broadcast
// The coupler slot holds the placeholder coupler (or a type 34 module): an installation
// planned offline, whose segment views and tab labels leave out.
inline constexpr std::uint32_t kPlaceholderCoupler = 0x10;
inline constexpr std::uint32_t kReadPending = 0x100;
inline constexpr std::uint32_t kSearchRunning = 0x200;
inline constexpr std::uint32_t kBeingRead = 0x400;
inline constexpr std::uint32_t kReadComplete = 0x800;
inline constexpr std::uint32_t kAllInStep = 0x1000;         // at the completed read nothing was left to read
inline constexpr std::uint32_t kProgrammingPending = 0x2000;
// The summary of the segment's modules that the project tree draws as its icon.
inline constexpr std::uint32_t kSomeConflict = 0x20000;
inline constexpr std::uint32_t kSomeDiffer = 0x40000;
inline constexpr std::uint32_t kSomeFailed = 0x80000;
inline constexpr std::uint32_t kAllModulesInStep = 0x100000;

inline constexpr std::uint32_t kScanStates = kSearchRunning | kBeingRead;
inline constexpr std::uint32_t kReadMarks = kReadPending | kScanStates;
inline constexpr std::uint32_t kRereading = kReadPending | kBeingRead;
}  // namespace SegmentFlag

// A module takes part in a read only while its bits kPresent..kDiffers equal kPresent.
namespace ModuleFlag {
inline constexpr std::uint32_t kPresent = 0x1;                  // answered since the connection was made
inline constexpr std::uint32_t kIdentityInvalid = 0x2;
inline constexpr std::uint32_t kOtherComponentAnswered = 0x4;   // a second component uses this id
inline constexpr std::uint32_t kDoubleIdUnsettled = 0x8;
inline constexpr std::uint32_t kFirmwareChecked = 0x10;
inline constexpr std::uint32_t kDiffers = 0x20;                 // its change stamp differs from the project's
inline constexpr std::uint32_t kRequestFailed = 0x40;           // a request got no answer: read to be repeated
inline constexpr std::uint32_t kDeviceFailed = 0x80;
inline constexpr std::uint32_t kLoggedIn = 0x100;
// Login: programming mode was asked for; the module asked for its password; the next try uses
// the password entered for all modules.
inline constexpr std::uint32_t kLoginAsked = 0x200;
inline constexpr std::uint32_t kPasswordQueried = 0x400;
inline constexpr std::uint32_t kUseCommonPassword = 0x800;
inline constexpr std::uint32_t kMarkedForRead = 0x1000;
inline constexpr std::uint32_t kReadRunning = 0x2000;
inline constexpr std::uint32_t kReadPassRunning = 0x4000;
// The same bit while its segment is read: the change stamp was compared and a full read asked for.
inline constexpr std::uint32_t kStampChecked = kReadPassRunning;
inline constexpr std::uint32_t kFullReadRequested = 0x8000;
inline constexpr std::uint32_t kItemsLeft = 0x10000;            // items were left to request after a pass
inline constexpr std::uint32_t kReadComplete = 0x20000;
inline constexpr std::uint32_t kAnnounceRead = 0x40000;         // tell the user when its read completes
// The same bit after the module reported a lost configuration: it waits for the acknowledgement.
inline constexpr std::uint32_t kAwaitsConfigAck = kAnnounceRead;
inline constexpr std::uint32_t kReadWithoutOption = 0x80000;
inline constexpr std::uint32_t kMissedIdentityRequest = 0x100000;
inline constexpr std::uint32_t kHasItemsToWrite = 0x200000;
inline constexpr std::uint32_t kWriting = 0x400000;
inline constexpr std::uint32_t kWriteComplete = 0x800000;
inline constexpr std::uint32_t kDataChanged = 0x1000000;
inline constexpr std::uint32_t kNewData = 0x2000000;
inline constexpr std::uint32_t kStateChanged = 0x4000000;
inline constexpr std::uint32_t kInStep = 0x8000000;             // nothing left to write after a read or write
inline constexpr std::uint32_t kIdentityDecoded = 0x10000000;
// The I-Port device list answered; cleared to ask for it again.
inline constexpr std::uint32_t kIPortListReceived = 0x20000000;
inline constexpr std::uint32_t kStampWritten = 0x40000000;
inline constexpr std::uint32_t kReadBackAfterProgramming = 0x80000000;

inline constexpr std::uint32_t kReadState = kPresent | kIdentityInvalid | kOtherComponentAnswered;
// Bits that keep a present module out of a read.
inline constexpr std::uint32_t kReadBlockers = kIdentityInvalid | kOtherComponentAnswered | kDoubleIdUnsettled |
                                               kFirmwareChecked | kDiffers;
inline constexpr std::uint32_t kFailed = kRequestFailed | kDeviceFailed;
// A read under way, from its stamp request to the end of its passes.
inline constexpr std::uint32_t kReadUnderWay = kReadRunning | kReadPassRunning | kFullReadRequested;
inline constexpr std::uint32_t kReadSteps = kMarkedForRead | kReadUnderWay;
// Being read or programmed: what makes its segment busy.
inline constexpr std::uint32_t kBusy = kReadRunning | kWriting;
inline constexpr std::uint32_t kReadPassBits = kReadSteps | kItemsLeft;
inline constexpr std::uint32_t kReadDone = kReadComplete | kStateChanged;
inline constexpr std::uint32_t kEditMarks = kNewData | kDataChanged | kHasItemsToWrite;  // every edit of items
inline constexpr std::uint32_t kDeviceMarks = kStateChanged | kNewData | kDataChanged;  // every change of devices
inline constexpr std::uint32_t kAnswerMarks = kDataChanged | kNewData;
}  // namespace ModuleFlag
