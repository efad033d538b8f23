// commentlines.cpp — collecting and joining the comment lines of the command panels, and which lines each panel shows.
#include "database/comments/commentlines.h"

#include <algorithm>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "common/usagetext.h"
#include "common/utf8text.h"
#include "database/codecs/actuatorcodec.h"
#include "database/allmoduledata.h"
#include "database/codecs/commandrecord.h"
#include "database/queries/keyusage.h"
#include "database/comments/commentaccess.h"
#include "database/moduleareas.h"

namespace {

namespace Cat = CommandCategory;
namespace Kind = CommentKind;

// Turns a command's category, mode and extra choice into the comment lines for its panel.
// TargetCommentLines picks the branch for the category, and the helpers push lines into the
// collector in display order, using empty lines as placeholders where a position must stay taken.
// JoinLast then folds the lines pushed last into one, so it has to follow directly on the pushes
// it belongs to. Key lines choose between stored comments and a description of the key's usage.
// The light scene choice is the one value that outlives a call.
constexpr int kSeparatorBytes = 3;   // " / "
constexpr int kKeySendPseudoModule = 4;
constexpr int kLastGroup = 254;

std::size_t LineLimit(int width)
{
    // The limit counts a terminator: width 40 leaves 39 bytes of text, and widths above 80 count
    // as 80.
    return static_cast<std::size_t>(std::min(width, kCommentLineBytes));
}

// The comment of an element, else empty.
std::string ElementComment(const CommentLineCollector& c, int width, int kind, int number, int sub)
{
    std::string text;
    // Negative numbers are stopped here because the id arithmetic works on bytes: relay -1 would
    // become id 17, which is also the id of variable 11.
    if (number < 0 || sub < 0 ||
        !GetElementComment(c.Model(), c.Segment(), c.Module(), kind, number, sub, text, LineLimit(width)))
        return {};
    return text;
}

std::string KeyActionComment(const CommentLineCollector& c, int width, int table, int key, int action)
{
    std::string text;
    // The action goes in as the fourth coordinate with sub-entry 0. Table 1, key 2, action 1 gives
    // number 3 * (16 + 4) + 1 = 61, stored as second byte 62 under id 250.
    if (!GetSubElementComment(c.Model(), c.Segment(), c.Module(), Kind::kKeyAction, table, key, 0, action, text,
                              LineLimit(width)))
        return {};
    return text;
}

// What uses the key, empty when nothing does.
std::string KeyUsage(const CommentLineCollector& c, int table, int key)
{
    UsageText usage(kCommentLineBytes, 0);
    DescribeKeyUsage(c.Model(), table, key, usage, false, c.Segment(), c.Module());
    // The "not used" wording becomes an empty text, so that FirstNonEmpty can move on to its next
    // candidate.
    return usage.shortText == LangText(Text::kNotUsed) ? std::string() : usage.shortText;
}

std::string FirstNonEmpty(std::initializer_list<std::string> texts)
{
    // The order of the list is the order of preference. The candidates are all evaluated before
    // the call, so the lookups behind the later ones run even when the first one wins.
    for (const std::string& text : texts)
        if (!text.empty())
            return text;
    return {};
}

void KeySendLines(CommentLineCollector& c, int mode)
{
    if (c.Module() == kKeySendPseudoModule)
        return;
    // Each key yields one line with a part for each table. The parts are joined before the next
    // key starts, which keeps the number of lines low against the collector's limit of twelve.
    const int tables = c.Identity()->GetBaseKeyTableCount();
    for (int key = 0; key < kKeysPerTable; ++key) {
        for (int table = 0; table < tables; ++table) {
            // Mode packs two bits per table, lowest table first. Mode 6 is binary 0110: table 0
            // has action 2, table 1 has action 1, and higher tables have 0. Action 0 prefers the
            // key's usage over its own comment; actions 1 to 3 look up the action comment 0 to 2
            // first.
            const int action = (mode >> (2 * table)) & 3;
            constexpr int width = kCommentLineBytes;
            const std::string text =
                action == 0 ? FirstNonEmpty({KeyUsage(c, table, key), ElementComment(c, width, Kind::kKey, table, key)})
                            : FirstNonEmpty({KeyActionComment(c, width, table, key, action - 1), KeyUsage(c, table, key)});
            // Empty texts are added as well, so the join below takes exactly this key's parts.
            c.AddText(width, text);
        }
        c.JoinLast(60, tables);
    }
}

void KeyLines(CommentLineCollector& c, int table, bool withAction)
{
    for (int key = 0; key < kKeysPerTable; ++key) {
        // A negative table stands for no table: each key still gets an empty line, so the number
        // of lines stays the same.
        if (table < 0) {
            c.AddText(60, {});
            continue;
        }
        // The comment of action 0 comes first when asked for, then the key's own comment, and the
        // usage description only as the last resort.
        c.AddText(60, FirstNonEmpty({withAction ? KeyActionComment(c, 60, table, key, 0) : std::string(),
                                     ElementComment(c, 60, Kind::kKey, table, key), KeyUsage(c, table, key)}));
    }
}

void EachOf(CommentLineCollector& c, int count, int width, int kind)
{
    for (int i = 0; i < count; ++i)
        c.Add(width, kind, i, 0);
}

void OutputPairs(CommentLineCollector& c, int width)
{
    // Relays 0 and 1 share the first line, 2 and 3 the second, and so on.
    for (int i = 0; i < kRelayCount; i += 2) {
        c.Add(width, Kind::kRelay, i, 0);
        c.Add(width, Kind::kRelay, i + 1, 0);
        c.JoinLast(width, 2);
    }
}

// First and last relay of the motor panel's relay sets, by its choice.
bool MotorRelaySet(int extra, int& first, int& last)
{
    // Indexed by the choice: 3 gives relays 0 to 3, and 7 gives relays 4 to 7. Choices 0 and 1
    // both mean the first pair.
    static constexpr int kSets[8][2] = {{0, 1}, {0, 1}, {2, 3}, {0, 3}, {0, 7}, {4, 5}, {6, 7}, {4, 7}};
    if (extra < 0 || extra > 7)
        return false;
    first = kSets[extra][0];
    last = kSets[extra][1];
    return true;
}

int& LightSceneExtra()
{
    // One value for the whole program, not one per module or collector; it starts at 0.
    static int extra = 0;
    return extra;
}

void LightSceneLines(CommentLineCollector& c, int mode, int extra)
{
    // An extra of -1 asks for the choice of the last call that named one; any other value replaces
    // the remembered one.
    if (extra != -1)
        LightSceneExtra() = extra;
    else
        extra = LightSceneExtra();
    if (mode == 2) {
        c.Add(40, Kind::kSceneMemory, extra, 0);
        return;
    }
    // Choice 10 shows the comment of variable 0 in place of a light scene's.
    if (extra == 10)
        c.Add(40, Kind::kVariable, 0, 0);
    else
        c.Add(40, Kind::kLightScene, extra, 0);
    if (mode == 0 || mode == 1) {
        // Together with the scene line above this makes four lines: the scene, output 0, output 1,
        // and outputs 2 and 3 joined.
        EachOf(c, 4, 50, Kind::kOutput);
        c.JoinLast(50, 2);
    } else if (mode == 3) {
        EachOf(c, kRelayCount, 30, Kind::kRelay);
    }
}

void LampLines(CommentLineCollector& c, int mode, int extra)
{
    if (mode == 0) {
        // Extra counts lamps from 1 and 0 is read as 1, so both 0 and 1 show lamp 0. From 14 on no
        // line is added.
        const int n = extra == 0 ? 1 : extra;
        if (n < 14)
            c.Add(30, Kind::kLamp, n - 1, 0);
    } else if (mode == 1) {
        EachOf(c, 12, 40, Kind::kLamp);
    } else if (mode == 5) {
        // The code's range selects the element kind, and 0 is read as 16. Codes 40 to 47 hold the
        // register in bits 1 and 2 and the threshold in bit 0: for 45, 45 & 14 is 12, (12 - 6) / 2
        // - 1 gives register 2, and 45 & 1 gives threshold 1. Codes outside the ranges add
        // nothing.
        const int code = extra == 0 ? 16 : extra;
        if (code >= 16 && code <= 27)
            c.Add(15, Kind::kVariable, code - 16, 0);
        else if (code >= 32 && code <= 33)
            c.Add(15, Kind::kRegulator, code - 32, 0);
        else if (code >= 40 && code <= 47)
            c.Add(15, Kind::kThreshold, ((code & 14) - 6) / 2 - 1, code & 1);
        else if (code >= 48 && code <= 51)
            c.Add(15, Kind::kOutput, code - 48, 0);
    }
}

void MotorLines(CommentLineCollector& c, int mode, int extra)
{
    if (mode == 0) {
        OutputPairs(c, 20);
    } else if (mode == 2) {
        int first = 0, last = 0;
        if (!MotorRelaySet(extra, first, last))
            return;
        // One part for each relay of the set, then joined over exactly that count, so the whole
        // set ends up in a single line.
        for (int r = first; r <= last; ++r)
            c.Add(60, Kind::kRelay, r, 0);
        c.JoinLast(60, last - first + 1);
    } else if (mode == 3 || mode == 4) {
        // Both modes fill the first line, mode 3 with an empty one, so the relay pairs start at
        // the second line either way.
        if (mode == 4)
            c.Add(30, Kind::kVariable, extra, 0);
        else
            c.AddText(30, {});
        OutputPairs(c, 40);
    }
}

void StatusCommandLines(CommentLineCollector& c, int mode)
{
    const ModuleIdentity& id = *c.Identity();
    // Modes 1 to 4 name threshold registers 0 to 3: the register's line comes first, then its
    // thresholds.
    if (mode >= 1 && mode <= 4) {
        c.Add(25, Kind::kThresholdRegister, mode - 1, 0);
        for (int t = 0; t < id.GetThresholdCount(); ++t)
            c.Add(45, Kind::kThreshold, mode - 1, t);
        return;
    }
    // These modes start with an empty line in the place where modes 1 to 4 have the register's
    // name.
    if (mode == 0 || (mode >= 5 && mode <= 8))
        c.AddText(45, {});
    switch (mode) {
    case 0: EachOf(c, 8, 45, Kind::kBinarySensor); break;
    case 5: EachOf(c, kRelayCount, 45, Kind::kRelay); break;
    case 6: EachOf(c, id.GetOutputCount(), 45, Kind::kOutput); break;
    case 7: EachOf(c, 2, 45, Kind::kRegulator); break;
    case 8: EachOf(c, id.GetSumCount(), 45, Kind::kSum); break;
    default: break;
    }
}

void LockTimeLines(CommentLineCollector& c, int mode, int extra)
{
    switch (mode) {
    // In mode 0 extra is the key table, and a negative one gives empty lines; mode 1 is fixed to
    // table 0.
    case 0: KeyLines(c, extra, false); break;
    case 1: KeyLines(c, 0, false); break;
    case 2: case 3: EachOf(c, c.Identity()->GetOutputCount(), 60, Kind::kOutput); break;
    case 4: EachOf(c, kRelayCount, 60, Kind::kRelay); break;
    case 5:
        c.Add(30, Kind::kThresholdRegister, extra, 0);
        for (int t = 0; t < 4; ++t)
            c.Add(60, Kind::kThreshold, extra, t);
        break;
    default: break;
    }
}

}  // namespace

// Model and identity are kept by reference and pointer, not copied, so both must outlive the
// collector.
CommentLineCollector::CommentLineCollector(AllModuleData& model, int segment, int module,
                                           const ModuleIdentity* identity)
    : model_(model), segment_(segment), module_(module), identity_(identity)
{
}

void CommentLineCollector::Add(int width, int kind, int number, int sub)
{
    if (!identity_)
        return;
    // A variable the module does not support adds no line at all, so lines added later move up by
    // one. A missing comment, by contrast, leaves an empty line.
    if (kind == Kind::kVariable &&
        !(identity_->IsRegularModule() && identity_->GetFirmwareDate() >= kFirstWithNewVariables))
        return;
    AddText(width, ElementComment(*this, width, kind, number, sub));
}

void CommentLineCollector::AddText(int width, std::string text)
{
    // Once twelve lines are held, further ones are dropped silently.
    if (!identity_ || lines_.size() >= static_cast<std::size_t>(kCommentLineMax))
        return;
    // The test for 0 keeps the unsigned subtraction from wrapping to a huge limit.
    CutUtf8(text, LineLimit(width) > 0 ? LineLimit(width) - 1 : 0);
    lines_.push_back(std::move(text));
}

void CommentLineCollector::JoinLast(int width, int n)
{
    const int limit = std::min(width, kCommentLineBytes);
    // Asking for more lines than are held joins those that exist. With fewer than two there is
    // nothing to join, and the line stays as it is.
    n = std::min(n, static_cast<int>(lines_.size()));
    if (n < 2 || limit < 1)
        return;
    const auto first = lines_.end() - n;
    int nonEmpty = 0;
    int total = 0;
    for (auto it = first; it != lines_.end(); ++it) {
        nonEmpty += it->empty() ? 0 : 1;
        total += static_cast<int>(it->size());
    }
    std::string joined;
    if (nonEmpty > 0) {
        const int separators = kSeparatorBytes * (n - 1);
        // If everything fits, nothing is shortened. Otherwise the non-empty parts share what the
        // separators leave: two parts of 30 bytes at limit 40 need 63, so each gets (40 - 3) / 2 =
        // 18 bytes. The share can turn negative when the separators alone exceed the limit, hence
        // the clamp to 0 in the cut.
        const int share = total + separators > limit ? (limit - separators) / nonEmpty : limit;
        const auto cut = [share](std::string part) {
            CutUtf8(part, static_cast<std::size_t>(std::max(share, 0)));
            return part;
        };
        joined = cut(*first);
        // The separator is cut together with its part and counts in its share, so in that example
        // the second part keeps 15 bytes of its own. An empty part still adds its separator; only
        // when all parts are empty is the line empty too.
        for (auto it = first + 1; it != lines_.end(); ++it)
            joined += cut(" / " + *it);
        CutUtf8(joined, static_cast<std::size_t>(limit));
    }
    // The parts may go only now, because the joined text was built from them.
    lines_.erase(first, lines_.end());
    lines_.push_back(std::move(joined));
}

std::vector<std::string> TargetCommentLines(CommentLineCollector& c, bool groupTarget, int category, int mode,
                                            int extra)
{
    // A group target stands for no single module whose comments could be shown.
    if (groupTarget || !c.Identity())
        return {};
    const ModuleIdentity& id = *c.Identity();
    switch (category) {
    case Cat::kOutput:
        for (int i = 0; i < id.GetOutputCount(); ++i) {
            c.Add(40, Kind::kOutput, i, 0);
            if (mode == 7) {
                c.Add(40, Kind::kVariable, i, 0);
                c.JoinLast(40, 2);
            }
        }
        break;
    case Cat::kFlicker:
    case Cat::kRelativeDim: EachOf(c, id.GetOutputCount(), 40, Kind::kOutput); break;
    case Cat::kDynamicGroup:
        // Here mode is the group number; outside 0 to 254 no line is added.
        if (mode >= 0 && mode <= kLastGroup) {
            std::string name;
            GetGroupName(c.Model(), c.Segment(), mode, name, 40);
            c.AddText(40, name);
        }
        break;
    case Cat::kLed: LampLines(c, mode, extra); break;
    case Cat::kLightScene: LightSceneLines(c, mode, extra); break;
    case Cat::kMotor: MotorLines(c, mode, extra); break;
    case Cat::kRegulator:
        EachOf(c, 2, 40, Kind::kRegulator);
        if (mode == 7) {
            // Extra counts variables from 1, so 3 shows variable 2; below 1 an empty line takes
            // the place.
            if (extra >= 1)
                c.Add(30, Kind::kVariable, extra - 1, 0);
            else
                c.AddText(30, {});
        }
        break;
    case Cat::kRelay:
    case Cat::kRelayTimer: EachOf(c, kRelayCount, 15, Kind::kRelay); break;
    case Cat::kStatusCommand: StatusCommandLines(c, mode); break;
    case Cat::kStatusMessage:
        if (mode == 0)
            EachOf(c, id.GetOutputCount(), 35, Kind::kOutput);
        else if (mode == 1)
            EachOf(c, id.GetSumCount(), 35, Kind::kSum);
        break;
    case Cat::kKeySend: KeySendLines(c, mode); break;
    // Mode is the key table here, and the key's action comment is preferred over its own.
    case Cat::kDelayedKeySend: KeyLines(c, mode, true); break;
    case Cat::kLockTime: LockTimeLines(c, mode, extra); break;
    case Cat::kThreshold:
        // Mode names the register and extra the threshold within it.
        c.Add(35, Kind::kThresholdRegister, mode, 0);
        c.Add(35, Kind::kThreshold, mode, extra);
        break;
    case Cat::kCounting:
        if (id.HasNewVariables())
            c.Add(35, Kind::kVariable, mode, 0);
        break;
    default: break;
    }
    return c.Lines();
}
