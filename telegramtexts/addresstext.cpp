// addresstext.cpp — command targets as text: group, own module, pseudo module or module with its name.
#include "telegramtexts/addresstext.h"

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/segmentprefix.h"
#include "common/textnumbers.h"
#include "common/utf8text.h"
#include "telegramtexts/textmodel.h"

namespace {

// Turns a command's 3-byte target into text for a field of limited size. Both public functions run
// through FormatAddress and differ only in the Form they pass. The form decides whether ids 2 and
// 4 get fixed names, when the source segment replaces segment 0, and when the module name is
// added.
constexpr std::uint8_t kNoTarget = 0xFF;
constexpr std::uint8_t kQxwServer = 2;
constexpr std::uint8_t kVrtkGateway = 4;

enum class Form { Target, Module };

std::string ModuleNumberText(std::uint8_t id, Form form)
{
    if (form == Form::Target && id == kQxwServer)
        return "QXW";
    if (form == Form::Target && id == kVrtkGateway)
        return "VRTK";
    return fmt::format("M{} ", id);
}

std::string FormatAddress(int sourceSegment, int sourceModule, const CommandTarget& target, std::size_t size,
                          Form form)
{
    // Size 0 has to leave here, because size - 1 would wrap around in the CutUtf8 calls below.
    if (target.segment == kNoTarget || target.id == kNoTarget || size == 0)
        return {};
    const bool several = ProjectHasSeveralSegments(false);
    int shownSegment = target.segment;
    if (target.segment == 0)
        shownSegment = form == Form::Module || several ? sourceSegment : 0;
    // Id 0 is replaced by the source module, so the name lookup below asks for a concrete module.
    const int shownId = target.id != 0 ? target.id : sourceModule;

    std::string text;
    if (target.groupFlag) {
        const bool force = form == Form::Module ? target.segment != 0 : sourceSegment != 0;
        text = FormatSegmentPrefix(shownSegment, force, 0, false) + fmt::format("G{}", shownId);
        CutUtf8(text, size - 1);
        return text;
    }
    if (target.id == 0)
        text = LangText(Text::kOwnModule);
    else if (target.segment != 0)
        text = FormatSegmentPrefix(shownSegment, false, 0, false) + ModuleNumberText(target.id, form);
    else
        text = ModuleNumberText(target.id, form);

    // The Module form adds the name at any size, the Target form only when the field exceeds 70
    // bytes.
    if (form == Form::Module || size > kAddressFieldWithoutName) {
        const std::string name = CurrentTextModel().ModuleName(shownSegment, shownId);
        if (!name.empty()) {
            // "M12 " already ends in a blank but "QXW" and "VRTK" do not, so one is added only
            // where it is missing.
            if (!text.empty() && text.back() != ' ')
                text += ' ';
            text += name;
        }
    }
    CutUtf8(text, size - 1);
    return text;
}

}  // namespace

std::string FormatTargetAddressText(int sourceSegment, int sourceModule, const CommandTarget& target,
                                    std::size_t size)
{
    return FormatAddress(sourceSegment, sourceModule, target, size, Form::Target);
}

std::string FormatModuleAddressText(int sourceSegment, int sourceModule, const CommandTarget& target,
                                    std::size_t size)
{
    return FormatAddress(sourceSegment, sourceModule, target, size, Form::Module);
}
