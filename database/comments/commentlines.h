// commentlines.h — the comment lines a command panel shows beside its widgets: the names the installer gave the target's outputs, relays, keys and other elements.
#pragma once

#include <string>
#include <vector>

#include "telegramtexts/moduleidentity.h"

class AllModuleData;

inline constexpr int kCommentLineMax = 12;
inline constexpr int kCommentLineBytes = 80;

// Element kinds of the comment store the panels read.
namespace CommentKind {
inline constexpr int kOutput = 1;
inline constexpr int kRelay = 2;
inline constexpr int kBinarySensor = 3;
inline constexpr int kVariable = 4;
inline constexpr int kRegulator = 5;
inline constexpr int kThresholdRegister = 6;
inline constexpr int kThreshold = 7;   // sub-number: the threshold of the register
inline constexpr int kLamp = 8;
inline constexpr int kSum = 9;
inline constexpr int kTransponder = 10;
inline constexpr int kSceneMemory = 11;
inline constexpr int kLightScene = 12;
inline constexpr int kKey = 13;         // number: key table, sub-number: key
inline constexpr int kKeyEntry = 14;    // table, key, then the entry
inline constexpr int kKeyAction = 15;   // table, key, then the action (0 short, 1 long, 2 release)
}  // namespace CommentKind

// Collects up to twelve lines of at most 80 bytes for one target module. Each line reads its comment
// under the model mutex, which it takes itself: the caller must not hold it.
class CommentLineCollector {
public:
    // identity: the target's; null collects nothing.
    CommentLineCollector(AllModuleData& model, int segment, int module, const ModuleIdentity* identity);

    // One line: the element's comment cut to the smaller of width and 80 bytes (terminator
    // counted). A missing comment or a negative number leaves the line empty, but it counts.
    // Variables count only on regular modules from kFirstWithNewVariables on.
    void Add(int width, int kind, int number, int sub);
    // A line with the text cut like a comment.
    void AddText(int width, std::string text);
    // The last n lines become one, parts joined by " / ", never longer than the limit.
    void JoinLast(int width, int n);

    const std::vector<std::string>& Lines() const { return lines_; }
    AllModuleData& Model() const { return model_; }
    int Segment() const { return segment_; }
    int Module() const { return module_; }
    const ModuleIdentity* Identity() const { return identity_; }

private:
    AllModuleData& model_;
    int segment_;
    int module_;
    const ModuleIdentity* identity_;
    std::vector<std::string> lines_;
};

// The lines of the panel of `category` in `mode` (extra: the mode's further choice) for a
// module target; none for a group target or without identity.
std::vector<std::string> TargetCommentLines(CommentLineCollector& collector, bool groupTarget, int category, int mode,
                                            int extra);
