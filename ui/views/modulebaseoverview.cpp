// modulebaseoverview.cpp — the identity part of the overviews: loading it from the model and saving name and comment.
#include "ui/views/modulebaseoverview.h"

#include <fmt/format.h>

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/modelbusoperations.h"
#include "database/modelcomponents.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/identitytext.h"
#include "ui/projecttree/projecttree.h"
#include "ui/services/modulecaption.h"
#include "ui/services/treerebuild.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr int kBaseOverviewNameChars = 20;
constexpr int kBaseOverviewCommentChars = 36;

// The label goes in through copy_label, so FLTK keeps its own copy and the string LangText returns
// may die at the end of the statement.
template <typename Field>
Field* AddOverviewField(int x, int y, int w, int h, int text)
{
    auto* field = new Field(x, y, w, h);
    field->copy_label(LangText(text).c_str());
    return field;
}

}  // namespace

ModuleBaseOverview::ModuleBaseOverview(int w, int h) : PoolGroup(0, 4, w, h - 4)
{
    title = LangText(Text::kModule_1938);
    // Wide enough for a three-digit id.
    moduleNumber = new KIVOutput(110, 16, 40, 18, 10, 95, LangText(Text::kModule).c_str());
    name = new KIVInput(110, 48, 230, 18, 10, 95, LangText(Text::kName).c_str());
    name->maxChars = kBaseOverviewNameChars;
    name->callback(PoolGroupChangedCallback, name);
    // With FL_WHEN_CHANGED the callback runs while the user is typing, not just when the field
    // loses focus, so an edit is reported before a save could miss it.
    name->when(FL_WHEN_CHANGED);
    comment = AddOverviewField<KIVMultilineInput>(110, 72, 230, 34, Text::kComment);
    comment->maxChars = kBaseOverviewCommentChars;
    comment->callback(PoolGroupChangedCallback, comment);
    comment->when(FL_WHEN_CHANGED);
    typeName = new KIVOutput(460, 48, 60, 18, 345, 110, LangText(Text::kBaseOverviewType).c_str());
    // Within the 620 pixels of the narrowest overview, wide enough for the widest firmware date.
    serialNumber = new KIVOutput(460, 72, 160, 18, 345, 110, LangText(Text::kSerialNumber).c_str());
    firmware = new KIVOutput(460, 96, 160, 18, 345, 110, LangText(Text::kFirmware).c_str());
    projectStamps = AddOverviewField<KIVMultilineOutput>(110, 128, 230, 34, Text::kProjectValue);
    moduleStamp = AddOverviewField<KIVMultilineOutput>(110, 168, 230, 34, Text::kModuleValue);
    // The multi-line fields take their label beside their first line, as the one-line fields do.
    for (KIVInput* field : {static_cast<KIVInput*>(comment), static_cast<KIVInput*>(projectStamps),
                            static_cast<KIVInput*>(moduleStamp)})
        field->PlaceLabelBox(10, 95, 18);
    end();
    // The accessors are generic lambdas that return a reference, so one binding serves both
    // directions: Load reads the member into the field and Store writes the field back into it.
    BindText(fields_, name, [](auto& r) -> auto& { return r.name; });
    BindText(fields_, comment, [](auto& r) -> auto& { return r.comment; });
}

// The address must be settled before the first read, since every model query below uses the stored
// segment and module rather than the arguments.
void ModuleBaseOverview::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    if (mode == kViewLoadOwn) {
        segment = newSegment;
        module = newModule;
        subIndex = newSubIndex;
    }
    AllModuleData& model = LiveModel();
    moduleNumber->value(fmt::format("{:d}", module).c_str());
    // Both texts start empty, so a name or comment the getters do not fill in clears the field
    // instead of leaving the previous module's text there.
    OverviewShown shown;
    GetModuleName(model, segment, module, shown.name);
    GetModuleComment(model, segment, module, shown.comment);
    fields_.Load(shown);
    // A module without an identity is shown through a default-constructed one, so the three fields
    // below are overwritten in that case too.
    const ModuleIdentity identity = GetModuleIdentity(model, segment, module).value_or(ModuleIdentity{});
    typeName->value(std::string(identity.GetHardwareTypeName(false)).c_str());
    serialNumber->value(FormatSerialNumber(identity.serial).c_str());
    firmware->value(FormatFirmwareDate(identity.GetFirmwareDate()).c_str());
    // The two project stamps share one field, the last change on the first line and the one before
    // it on the second. The line break is there even if one text is empty, so a stamp keeps its
    // line.
    std::string last;
    std::string previous;
    GetChangeStampText(model, segment, module, ModuleData::StampKind::Last, last, false);
    GetChangeStampText(model, segment, module, ModuleData::StampKind::Previous, previous, false);
    projectStamps->value((last + "\n" + previous).c_str());
    std::string own;
    GetChangeStampText(model, segment, module, ModuleData::StampKind::Own, own, false);
    moduleStamp->value(own.c_str());
    // Module 12 gives "M 12 " followed by the module word in the current language.
    title = fmt::format("M {:d} {}", module, LangText(Text::kModule_1938));
}

// Puts the two texts into the caller's store but does not finish it, so a caller can add fields of
// its own and has to call Finish itself afterwards.
void ModuleBaseOverview::SaveNameAndComment(ViewStore& store)
{
    OverviewShown shown;
    fields_.Store(shown);
    // Put gets the getter along with the setter, so that the new text can be compared with the one
    // in the model.
    store.Put(shown.name, GetModuleName, SetModuleName);
    store.Put(shown.comment, GetModuleComment, SetModuleComment);
    // The rebuild is requested after both texts were put. The refresh then follows at once if
    // there is a project tree; without one the request alone remains.
    RequestTreeRebuild();
    if (ProjectTree* tree = MainProjectTree())
        tree->Refresh();
}

void ModuleBaseOverview::SaveContent(bool)
{
    // The overviews take part in no copy or paste: every store goes to the module itself.
    ViewStore store(*this, false);
    // Name and comment have to be in the store before Finish closes the save.
    SaveNameAndComment(store);
    store.Finish();
}

void ShowOverviewSegment(KIVOutput& field, int segment)
{
    field.value(fmt::format("{:d}", ShownSegmentNumber(LiveModel(), segment)).c_str());
    // The visibility is set in both directions because the same field is reused: one hidden for a
    // single-segment project has to come back once a second segment exists.
    if (GetSegmentIds(LiveModel(), 0) == 1)
        field.hide();
    else
        field.show();
}
