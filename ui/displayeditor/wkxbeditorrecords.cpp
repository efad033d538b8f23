// wkxbeditorrecords.cpp — the display page editor reads the device's records into its widgets and
// writes back, record by record, only what changed.
#include "ui/displayeditor/wkxbeditor.h"

#include <fmt/format.h>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>

#include "database/allmoduledata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/arabicshaping.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "ui/viewframe/poolgroup.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/moduleidentity.h"
#include "ui/viewframe/iportdevicestore.h"
#include "ui/displayeditor/displaydeviceview.h"
#include "ui/displayeditor/wkxbeditorobj.h"

namespace {

// The light background is offered from this subversion on, and only for version 0.
constexpr int kLightBackgroundSubVersion = 13;
// Offsets into the extended settings record. Bytes 5 to 15, between the separator and the reserved
// byte, belong to the command and are handled by LoadCommand and StoreCommand.
constexpr std::size_t kExtEnabledByte = 0;
constexpr std::size_t kLayoutByte = 1;
constexpr std::size_t kPanelModeByte = 2;
constexpr std::size_t kSymbolSetByte = 3;
constexpr std::size_t kSeparatorByte = 4;
constexpr std::size_t kReservedByte = 16;
constexpr std::size_t kLightBackgroundByte = 17;
constexpr std::uint8_t kNoSettingItem = 0xFF;

// The device keeps the right-to-left lines in display order; the editor edits them in reading
// order. Reordering twice gives the text back, so the same step serves both ways.
void ReorderRightToLeftLines(IPortPageRecord& record, bool shape)
{
    // Unpacks all 36 texts, changes just the four of language 5 (indexes 20 to 23) and packs them
    // again. The shape argument is false on the way into the editor and true on the way to the
    // device.
    DisplayPageTexts pageTexts = ReadDisplayPageTexts(record);
    for (std::size_t l = 0; l < kDisplayLines; ++l) {
        std::string& text = pageTexts[kDisplayLines * kRightToLeftLanguage + l];
        std::string reordered;
        // The text is replaced only when the call returns a positive result; otherwise it is
        // written back as it was.
        if (ReorderRtlText(text, reordered, shape) > 0)
            text = reordered;
    }
    WriteDisplayPageTexts(record, pageTexts);
}

// A choice without a selection has index -1, stored as 0xFF. LoadSettings turns the 0xFF of the
// symbol set back into -1.
std::uint8_t SettingItemByte(int index) { return index < 0 ? kNoSettingItem : static_cast<std::uint8_t>(index); }

}  // namespace

// Limits the offered icons to those for the device's version. A version other than 0 leaves the
// offer as it is, including the 0xFF that LoadFromDevice presets.
void WKxBEditor::OfferIconsForVersion(std::uint8_t version, std::uint8_t subVersion)
{
    if (version != 0)
        return;
    if (subVersion <= 10)
        OfferIcons(kFirstOfferedIcon, 106, false);
    else if (subVersion == 11)
        OfferIcons(kFirstOfferedIcon, 136, false);
    else if (subVersion >= kLightBackgroundSubVersion)
        OfferIcons(kFirstOfferedIcon, 146);
}

// Fills the whole editor from one source, chosen by mode. A record that cannot be read is skipped,
// and its widgets keep what they showed.
void WKxBEditor::LoadFromDevice(bool useDefaults, int mode)
{
    DisplayDeviceView* view = View();
    if (view == nullptr)
        return;
    AllModuleData& model = LiveModel();
    // The source may be another address than the view's own. Records are read from the source,
    // while the default general settings and the version are requested for the view's own device.
    const auto [sourceSegment, sourceModule] = ViewLoadSource(view->segment, view->module, mode);
    bool defaults = useDefaults;
    IPortSettingsRecord general;
    if (defaults || !model.GetIPortDeviceSettings(sourceSegment, sourceModule, deviceType, false, general)) {
        model.GetIPortDeviceSettings(view->segment, view->module, deviceType, true, general);
        // If the general settings cannot be read, everything after this is loaded from defaults as
        // well, and the elements count as not yet stored.
        defaults = true;
    }
    versionLabel->copy_label(fmt::format("V.{:d}.{:02d}", general.majorVersion, general.minorVersion).c_str());
    // With this preset, neither the icon offer nor the light background applies unless the lookup
    // finds version 0.
    std::uint8_t version = 0xFF;
    std::uint8_t subVersion = 0;
    GetIPortDeviceVersion(model, view->segment, view->module, deviceType, version, subVersion);
    OfferIconsForVersion(version, subVersion);
    // What a paste or the defaults bring is not in the device yet: the store is to write it.
    const bool pending = defaults || mode == kViewLoadClipboard || mode == kViewLoadDefaults;
    IPortExtSettingsRecord ext;
    if (model.GetIPortDeviceExtSettings(sourceSegment, sourceModule, deviceType, defaults, ext)) {
        LoadCommand(ext);
        // The record keeps the layout as a flag: 0 is layout 3, anything else layout 4.
        // StoreSettings writes it the same way round.
        SetLayout(ext[kLayoutByte] != 0 ? 4 : 3);
        SelectPanelMode(ext[kPanelModeByte]);
        LoadSettings(general, ext);
        const bool lightOffered = version == 0 && subVersion >= kLightBackgroundSubVersion;
        if (lightOffered) {
            settings.lightBackground->show();
            settings.lightBackground->value(ext[kLightBackgroundByte] != 0 ? 1 : 0);
            lightBackground = ext[kLightBackgroundByte] != 0;
        } else {
            settings.lightBackground->hide();
        }
    }
    for (int i = 0; i < kDisplayStatusIcons; ++i) {
        IPortPanelEntryRecord entry;
        if (!model.GetIPortDevicePanelEntry(sourceSegment, sourceModule, deviceType, i, defaults, entry))
            continue;
        Element(i)->LoadPanelEntry(entry);
        // Set after loading, so the flag tells only whether the loaded content still has to be
        // written, whatever the load did to it.
        Element(i)->modified = pending;
    }
    LoadTextRows(sourceSegment, sourceModule, defaults, pending);
    WKxBEditorObj& gauge = *Element(kDisplayGaugeElement);
    IPortExtraRecord extra;
    if (model.GetIPortDeviceExtraRecord(sourceSegment, sourceModule, deviceType, defaults, extra)) {
        gauge.activate();
        gauge.LoadGauge(extra);
        gauge.modified = pending;
    } else {
        // Without a record the gauge is switched off, and StoreToDevice skips it because it asks
        // active() first.
        gauge.deactivate();
    }
    for (int k = 0; k < kDisplayKeys; ++k) {
        IPortChannelRecord key;
        if (!model.GetIPortDeviceChannel(sourceSegment, sourceModule, deviceType, k, defaults, key))
            continue;
        WKxBEditorObj& element = *Element(kFirstDisplayKey + k);
        element.LoadKey(key);
        element.modified = pending;
    }
    // Only loading the view's own device clears the changed mark; the other modes leave it as it
    // stands.
    if (mode == kViewLoadOwn)
        view->SetChanged(false);
    redraw();
}

// Sets the widgets from code, so none of their handlers run and the view is not marked as changed.
void WKxBEditor::LoadSettings(const IPortSettingsRecord& general, const IPortExtSettingsRecord& ext)
{
    settings.enabled->value(general.flag0 != 0 ? 1 : 0);
    settings.extEnabled->value(ext[kExtEnabledByte] != 0 ? 1 : 0);
    // The size counts the menu's terminating entry, so the last valid mode is size - 2. A mode
    // outside the list leaves the current selection.
    if (general.mode >= 0 && general.mode < settings.option->size() - 1)
        settings.option->value(general.mode);
    settings.symbolSet->value(ext[kSymbolSetByte] == kNoSettingItem ? -1 : ext[kSymbolSetByte]);
    const int separatorItems = settings.separators->size() - 1;
    const std::uint8_t separator = ext[kSeparatorByte];
    // 0xFF selects the last item here, index 3 in a list of four, and not an empty selection as it
    // does for the symbol set. Any other value beyond the list changes nothing.
    if (separator == kNoSettingItem)
        settings.separators->value(separatorItems - 1);
    else if (separator < separatorItems)
        settings.separators->value(separator);
}

void WKxBEditor::LoadTextRows(int sourceSegment, int sourceModule, bool defaults, bool pending)
{
    AllModuleData& model = LiveModel();
    for (int r = 0; r < kDisplayTextRows; ++r) {
        IPortPageRecord page;
        if (!model.GetIPortDevicePage(sourceSegment, sourceModule, deviceType, r, defaults, page))
            continue;
        WKxBEditorObj& row = *pageRows[static_cast<std::size_t>(r)];
        // Must come before LoadPage, because the widgets edit the lines in reading order.
        ReorderRightToLeftLines(page, false);
        row.LoadPage(page, -1);
        ApplyLargeTextRule(row);
        row.modified = pending;
        row.redraw();
        // The bottom row has a second set of widgets, the split fields used in layout 3. Both are
        // filled from the same record whatever the layout, with field s taking line s.
        if (r != kDisplayTextRows - 1)
            continue;
        for (int s = 0; s < kDisplaySplitFields; ++s) {
            WKxBEditorObj& field = *Element(kFirstDisplaySplitField + s);
            field.LoadPage(page, s);
            field.modified = pending;
        }
    }
}

// Writes the settings first and then each kind of element. A record goes out only if its element
// is wanted and its Store method agrees to fill it, so an element that refuses keeps its modified
// flag.
void WKxBEditor::StoreToDevice(ViewStore& store)
{
    // The clipboard takes every element, the device only those edited since they were stored.
    const bool all = store.ToClipboard();
    StoreSettings(store);
    for (int i = 0; i < kDisplayStatusIcons; ++i) {
        WKxBEditorObj& element = *Element(i);
        IPortPanelEntryRecord entry;
        if (!(all || element.modified) || !element.StorePanelEntry(entry))
            continue;
        store.Put(entry, GetDevicePanelEntry, SetDevicePanelEntry, deviceType, i);
        // A copy to the clipboard leaves the flag set, because the device still lacks the edit.
        if (!all)
            element.modified = false;
    }
    StoreTextRows(store);
    WKxBEditorObj& gauge = *Element(kDisplayGaugeElement);
    IPortExtraRecord extra;
    if ((all || gauge.modified) && gauge.active() && gauge.StoreGauge(extra)) {
        store.Put(extra, GetDeviceExtraRecord, SetDeviceExtraRecord, deviceType);
        if (!all)
            gauge.modified = false;
    }
    for (int k = 0; k < kDisplayKeys; ++k) {
        WKxBEditorObj& element = *Element(kFirstDisplayKey + k);
        IPortChannelRecord key;
        if (!(all || element.modified) || !element.StoreKey(key))
            continue;
        store.Put(key, GetDeviceChannel, SetDeviceChannel, deviceType, k);
        if (!all)
            element.modified = false;
    }
    // Runs after all records have been handed over, on each store to a device, even when no
    // element was modified.
    if (!store.ToClipboard())
        store.Model().SetIPortDeviceClock(store.Segment(), store.Module(), deviceType);
}

// The bytes the editor does not set keep what the device the store goes to holds.
void WKxBEditor::StoreSettings(ViewStore& store)
{
    AllModuleData& model = store.Model();
    IPortExtSettingsRecord ext;
    model.GetIPortDeviceExtSettings(store.Segment(), store.Module(), deviceType, false, ext);
    ext[kExtEnabledByte] = settings.extEnabled->value() != 0 ? 1 : 0;
    ext[kLayoutByte] = LayoutFourChosen() ? 1 : 0;
    ext[kPanelModeByte] = SettingItemByte(PanelMode());
    ext[kSymbolSetByte] = SettingItemByte(settings.symbolSet->value());
    ext[kSeparatorByte] = SettingItemByte(settings.separators->value());
    // Writes the command's bytes into the same record, so it has to come before the Put below.
    StoreCommand(ext);
    ext[kReservedByte] = 0;
    ext[kLightBackgroundByte] = lightBackground ? 1 : 0;
    store.Put(ext, GetDeviceExtSettings, SetDeviceExtSettings, deviceType);

    IPortSettingsRecord general;
    // Read first for the same reason as the extended settings: just three fields are replaced
    // before the record goes back.
    model.GetIPortDeviceSettings(store.Segment(), store.Module(), deviceType, false, general);
    general.mode = settings.option->value();
    general.flag0 = settings.enabled->value() != 0 ? 1 : 0;
    // The step mode is not set in this editor. It is a bit of the module's configuration word,
    // copied into the settings at each store; the word starts at 0, so the flag is 0 if the lookup
    // does not fill it.
    std::uint32_t word = 0;
    GetConfigWord(model, store.Segment(), store.Module(), word);
    general.flag800 = (word & kStepModeBit) != 0 ? 1 : 0;
    store.Put(general, GetDeviceSettings, SetDeviceSettings, deviceType);
}

// In layout 3 the bottom row is edited in its four split fields: the row takes their lines.
void WKxBEditor::CopySplitFieldsIntoRow()
{
    WKxBEditorObj& row = *pageRows[kDisplayTextRows - 1];
    for (int s = 0; s < kDisplaySplitFields; ++s) {
        WKxBEditorObj& field = *Element(kFirstDisplaySplitField + s);
        const auto line = static_cast<std::size_t>(s);
        // The first "row" is the element, the second its text row widgets. A split field has its
        // single line at index 0, which becomes line s of the bottom row.
        row.row.line[line]->value(field.row.line[0]->value());
        row.row.colour[line]->color(field.row.colour[0]->color());
        row.row.alignment[line]->value(field.row.alignment[0]->value());
        // Adds up the flags, so an edit in any one field is enough to have the whole row stored.
        row.modified = row.modified || field.modified;
    }
}

// Back to layout 3: the split fields take the bottom row's lines in every language.
void WKxBEditor::CopyRowIntoSplitFields()
{
    WKxBEditorObj& row = *pageRows[kDisplayTextRows - 1];
    row.SwitchLanguage(row.currentLanguage, -1);
    for (int s = 0; s < kDisplaySplitFields; ++s) {
        WKxBEditorObj& field = *Element(kFirstDisplaySplitField + s);
        const auto line = static_cast<std::size_t>(s);
        // In the texts table a split field uses the same line number as the row, while its widgets
        // sit at index 0.
        for (std::size_t language = 0; language < kDisplayLanguages; ++language)
            field.texts[language][line] = row.texts[language][line];
        field.row.line[0]->value(row.row.line[line]->value());
        field.row.colour[0]->color(row.row.colour[line]->color());
        field.row.alignment[0]->value(row.row.alignment[line]->value());
        field.modified = field.modified || row.modified;
    }
}

void WKxBEditor::StoreTextRows(ViewStore& store)
{
    const bool all = store.ToClipboard();
    // Has to precede the loop, which tests row.modified and stores from the row; otherwise edits
    // made in the split fields would not reach the bottom row's record.
    if (layout == 3)
        CopySplitFieldsIntoRow();
    for (int r = 0; r < kDisplayTextRows; ++r) {
        WKxBEditorObj& row = *pageRows[static_cast<std::size_t>(r)];
        IPortPageRecord page;
        if (!(all || row.modified) || !row.StorePage(page))
            continue;
        // Turns the lines back into display order in the record alone, so the editor's own texts
        // remain in reading order.
        ReorderRightToLeftLines(page, true);
        store.Put(page, GetDevicePage, SetDevicePage, deviceType, r);
        if (all)
            continue;
        row.modified = false;
        // The bottom row's record contains the split fields' lines, so their flags are cleared
        // with it. If they stayed set, CopySplitFieldsIntoRow would mark the row as modified again
        // at the next store.
        if (r == kDisplayTextRows - 1) {
            for (int s = 0; s < kDisplaySplitFields; ++s)
                Element(kFirstDisplaySplitField + s)->modified = false;
        }
    }
}
