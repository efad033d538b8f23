// modulelightscenes.cpp — the light scenes view: reads and writes the ten scenes of a table, picks the colour mode.
#include "ui/views/modulelightscenes.h"

#include <algorithm>
#include <cstdint>

#include <FL/Fl_Choice.H>
#include <fmt/format.h>

#include "common/langformat.h"
#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/iport/iportdevicerecords.h"
#include "database/access/parameteraccess.h"
#include "database/parameterrecords.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/moduleidentity.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewstexts.h"

namespace {

// Shows the ten light scenes of one table in a chosen colour mode and writes them back. Load reads
// the records into sceneBytes, settles the mode from the module's DALI device or the user's
// choice, and then has the SceneTable fill itself from those bytes. Edits live in the table until
// StoreToView, so a mode change and a save both finish the open edit and store first. The colour
// mode last used is shared by all views of this kind. The position of a text in this array is both
// its menu index and its mode number.
constexpr int kLightScenesModeTexts[] = {Text::kValues_1926, Text::kHSV, Text::kRGBW, Text::kRGB, Text::kWhiteTone};
constexpr std::uint8_t kLightScenesDaliDevice = 6;
constexpr std::size_t kDaliMappingOffset = 4;

// Outlives the single view: the constructor copies it as the starting mode, and LastLightSceneMode
// hands out a reference through which callers can also change it.
int lastLightSceneMode = kSceneValuesMode;

bool OffersTunableWhite(int segment, int module)
{
    AllModuleData& model = LiveModel();
    // Held until the return, because the identity is reached through the module data found under
    // this lock.
    auto lock = model.Lock();
    ModuleData* data = model.GetModuleUnlocked(segment, module);
    if (!data)
        return false;
    const ModuleIdentity& identity = *data->GetIdentity();
    const int type = identity.GetEffectiveHardwareType();
    return identity.GetFirmwareDate() >= kFirstWithTunableWhite && !IsCouplerOrInterfaceType(type);
}

// Mappings 11 and 12 both mean the tunable white mode and differ only in `swapped`, so the mode
// alone does not tell them apart.
struct DaliMappingMode {
    std::uint32_t mapping;
    int mode;
    bool swapped;
};
// The colour mapping of the module's DALI device decides how its scenes read.
constexpr DaliMappingMode kDaliMappingModes[] = {
    {1, kSceneRgbwMode, false},
    {2, kSceneHsvMode, false},
    {11, kSceneTunableWhiteMode, true},
    {12, kSceneTunableWhiteMode, false},
};

}  // namespace

int& LastLightSceneMode() { return lastLightSceneMode; }

ModuleLightscenes::ModuleLightscenes() : PoolGroup(0, 4, 740, 332)
{
    kind = kLightScenesViewKind;
    title = LangText(Text::kLightScenes);
    for (auto& scene : sceneBytes)
        scene.fill(0xFF);
    // Only noted here. Whether the mode can be selected depends on the module, which is not known
    // before Load.
    startMode_ = lastLightSceneMode;
    caption = new KIVLabel(16, 16, 110, 18, nullptr);
    comment = new KIVOutput(216, 16, 120, 18, 131, 85, LangText(Text::kComment).c_str());
    comment->SetClickCallback(ViewCallback<ModuleLightscenes, &ModuleLightscenes::OnCommentClicked>, nullptr);
    modeChoice = new Fl_Choice(602, 16, 120, 18);
    modeChoice->copy_label(LangText(Text::kColourMode).c_str());
    // Adds the first four modes; the fifth is added by Load for modules that offer it.
    for (int i = 0; i < 4; ++i)
        modeChoice->add(LangText(kLightScenesModeTexts[i]).c_str());
    modeChoice->value(0);
    modeChoice->callback(ViewCallback<ModuleLightscenes, &ModuleLightscenes::OnModeChanged>);
    table = new SceneTable(720, sceneBytes);
    table->box(FL_NO_BOX);
    end();
}

void ModuleLightscenes::Load(int newSegment, int newModule, int newTable, int mode)
{
    // A paste or a reset to defaults goes into the table already shown, so segment, module and
    // table number are taken over only when the module's own data is loaded.
    if (mode == kViewLoadOwn) {
        segment = newSegment;
        module = newModule;
        subIndex = newTable;
        title = fmt::format("{:d} {} {} {:d}", module, LangText(Text::kLightScenes),
                            LangText(Text::kLightScenesKeyTable), Table() + 1);
    }
    // FLTK's size() also counts the closing empty item, so size() - 1 is the number of modes. It
    // is 4 after the constructor and 5 once the white tone is in, which keeps a second Load from
    // adding it again.
    if (OffersTunableWhite(segment, module) && modeChoice->size() - 1 <= kSceneTunableWhiteMode)
        modeChoice->add(LangText(kLightScenesModeTexts[kSceneTunableWhiteMode]).c_str());
    // A new view starts in the mode the last one was left in, once it knows which modes it offers.
    if (startMode_ >= 0) {
        // A remembered mode 4 does not fit a menu of four items (4 < 4 fails), and the view starts
        // with plain values. The -1 set afterwards makes this happen on the first Load only.
        SelectMode(startMode_ < modeChoice->size() - 1 ? startMode_ : kSceneValuesMode);
        startMode_ = -1;
    }
    // Reset on each load, because TakeDaliDeviceMode sets it only when it finds a known mapping.
    table->look.swapped = false;
    LoadTableComment(Table(), mode);
    caption->copy_label(FormatLangText(Text::kLightScenesTable, Table() + 1).c_str());
    std::uint32_t word = 0;
    GetConfigWord(LiveModel(), segment, module, word);
    table->look.fiftySteps = (word & kStepModeBit) != 0;
    // The bytes come first, then the mode, then the table's fill, which needs both.
    ReadScenes(mode);
    TakeDaliDeviceMode();
    table->LoadFromView();
    if (mode == kViewLoadOwn)
        SetChanged(false);
}

void ModuleLightscenes::ReadScenes(int mode)
{
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    for (int s = 0; s < kSceneRows; ++s) {
        const auto scene = static_cast<std::size_t>(s);
        LightSceneRecord record;
        const bool read = GetLightScene(LiveModel(), source.segment, source.module, s, Table(), record);
        outputCount = record[0];
        unread_[scene] = !read && mode != kViewLoadDefaults;
        // Byte 0 is the number of outputs, followed by two bytes for each: with 3 outputs, record
        // bytes 1 to 6 are copied. The clamp keeps the copy to 8 bytes at most. A scene that was
        // not read keeps its earlier bytes.
        if (!unread_[scene])
            std::copy_n(record.begin() + 1, std::clamp(outputCount, 0, 4) * 2, sceneBytes[scene].begin());
    }
    // The state to compare with when saving: an unread scene that still equals this copy has not
    // been touched by the user.
    loadedBytes_ = sceneBytes;
}

void ModuleLightscenes::TakeDaliDeviceMode()
{
    IPortExtSettingsRecord settings;
    // Without such a device the mode chosen in the menu stays and is remembered for later views.
    // With one, the device's mapping decides and the remembered mode is left alone.
    if (!LiveModel().GetIPortDeviceExtSettings(segment, module, kLightScenesDaliDevice, false, settings)) {
        lastLightSceneMode = modeChoice->value();
        table->SetMode(modeChoice->value());
        return;
    }
    const auto mapping = settings.Get<std::uint32_t>(kDaliMappingOffset);
    // Stays in force when the mapping is not in the list.
    int mode = kSceneValuesMode;
    for (const DaliMappingMode& entry : kDaliMappingModes) {
        if (entry.mapping == mapping) {
            mode = entry.mode;
            table->look.swapped = entry.swapped;
        }
    }
    SelectMode(mode);
}

void ModuleLightscenes::SelectMode(int mode)
{
    // When the menu lacks the mode, it shows no choice (-1) while the table still uses the mode:
    // mapping 12 in a view with four items does this.
    modeChoice->value(mode < modeChoice->size() - 1 ? mode : -1);
    table->SetMode(mode);
}

void ModuleLightscenes::OnModeChanged()
{
    // Order matters: the open edit and the cells are stored while the table still reads them in
    // the old mode, and only then does it switch and show the same bytes in the new one.
    table->FinishEditIfOpen();
    table->StoreToView();
    lastLightSceneMode = modeChoice->value();
    table->SetMode(modeChoice->value() < 0 ? kSceneValuesMode : modeChoice->value());
    table->LoadFromView();
    SetChanged(true);
}

void ModuleLightscenes::SaveContent(bool toClipboard)
{
    // An edit still open in a cell would otherwise be missing from the bytes written below.
    table->FinishEditIfOpen();
    table->StoreToView();
    const int count = std::clamp(outputCount, 0, 4) * 2;
    ViewStore store(*this, toClipboard);
    for (int s = 0; s < kSceneRows; ++s) {
        const auto scene = static_cast<std::size_t>(s);
        // A scene the module did not give is written only once the user has filled it in.
        if (!toClipboard && unread_[scene] && sceneBytes[scene] == loadedBytes_[scene])
            continue;
        // Byte 9 of a four-output scene is not the view's: it keeps the module's value.
        LightSceneRecord record;
        // Read first so that bytes outside the copied range survive: with 2 outputs only bytes 1
        // to 4 are replaced, besides the count in byte 0.
        GetLightScene(LiveModel(), segment, module, s, Table(), record);
        record[0] = static_cast<std::uint8_t>(outputCount);
        std::copy_n(sceneBytes[scene].begin(), count, record.begin() + 1);
        // Unlike other views every save writes the whole table, changed or not: the module gets it anew.
        store.Write(record, SetLightScene, s, Table());
        // Once written, the scene is treated like one the module gave, so later saves no longer
        // skip it. A copy to the clipboard leaves this state alone.
        if (!toClipboard)
            unread_[scene] = false;
    }
    if (!toClipboard)
        loadedBytes_ = sceneBytes;
    store.Comment(CommentKind::kSceneMemory, Table(), 0, comment->value());
    store.Finish();
}

void ModuleLightscenes::OnCommentClicked()
{
    if (EditViewElementComment(*this, CommentKind::kSceneMemory, Table(), 0))
        LoadTableComment(Table(), 0);
}

void ModuleLightscenes::LoadTableComment(int tableNumber, int mode)
{
    // The field is the only place the text is kept; SaveContent reads it back from there.
    comment->value(LoadViewElementComment(*this, CommentKind::kSceneMemory, tableNumber, 0, mode).c_str());
}

PoolGroup* MakeModuleLightscenes() { return new ModuleLightscenes(); }
