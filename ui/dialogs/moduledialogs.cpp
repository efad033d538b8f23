// moduledialogs.cpp — module properties with a new id, a new segment and a module planned offline.
#include "ui/dialogs/moduledialogs.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Select_Browser.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Window.H>

#include "common/langformat.h"
#include "common/textencoding.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/modelbusoperations.h"
#include "database/access/parameteraccess.h"
#include "kivelements/dialogframe.h"
#include "kivelements/kivbuttonshortcut.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivselector.h"
#include "telegramtexts/identitytext.h"
#include "telegramtexts/nametables.h"
#include "ui/dialogs/dialogstexts.h"
#include "ui/kit/callbackindex.h"
#include "ui/kit/helpcommand.h"
#include "ui/services/modulecaption.h"

namespace {

// Builds and runs three modal dialogs, for a module's properties, for a new segment and for a
// module planned offline, along with the id, text and date rules they use. An entry point creates
// its window, runs the modal loop, reads the fields and only then deletes the window. Widget
// callbacks reach their state through user data pointing to locals or to a heap IdField, so that
// state must outlive the loop. In the offline dialog the type, the date parts and the typed
// identity all work on one shared date.
constexpr int kDialogFirstId = kFirstModuleId;   // module and segment ids both start at 5
constexpr int kNoId = 255;

bool Contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The limit travels as the callback's user data, so one LimitFieldLength serves fields of
// different lengths. The start text is cut here as well, because a value set by the program runs
// no change callback.
KIVInput* ModuleTextField(int x, int y, int label, int limit, const std::string& start)
{
    auto* field = new KIVInput(x, y, 180, 18, nullptr);
    field->copy_label(LangText(label).c_str());
    field->align(FL_ALIGN_LEFT);
    field->box(FL_THIN_DOWN_BOX);
    field->when(FL_WHEN_CHANGED);
    field->callback(LimitFieldLength, IndexAsData(limit));
    field->value(LimitText(start, limit).c_str());
    return field;
}

// The id field offers its list in the selector and returns once a line was picked or the list closed.
struct IdField {
    KIVIndexedInput* field = nullptr;
    std::vector<int> ids;
};

// Waits in a nested event loop, so other events are still handled while the selector is open, and
// the IdField must stay alive until this returns.
void OpenIdList(Fl_Widget*, void* data)
{
    auto& idField = *static_cast<IdField*>(data);
    KIVSelector& selector = Selector();
    selector.browser->clear();
    selector.values.clear();
    for (const int id : idField.ids)
        selector.AddItem(id, std::to_string(id).c_str());
    selector.Open(idField.field, nullptr, -1, nullptr);
    while (selector.shown())
        Fl::wait(0.05);
}

// Keeps the number and the shown text in step; the dialogs read selectedValue at OK, not the text.
// A negative id leaves the field blank.
void ShowId(IdField& idField, int id)
{
    idField.field->selectedValue = id;
    idField.field->value(id < 0 ? "" : std::to_string(id).c_str());
}

// Allocated on the heap because the click callback keeps its address; the dialog deletes it after
// the modal loop. A selectedValue still at -1 tells that no id was chosen.
IdField* MakeIdField(int x, int y, int label, std::vector<int> ids)
{
    auto* idField = new IdField;
    idField->ids = std::move(ids);
    idField->field = new KIVIndexedInput(x, y, 140, 18, nullptr);
    idField->field->copy_label(LangText(label).c_str());
    idField->field->align(FL_ALIGN_LEFT);
    idField->field->SetClickCallback(OpenIdList, idField);
    idField->field->color(FL_WHITE);
    idField->field->selectedValue = -1;
    return idField;
}

void SetAccepted(Fl_Widget* button, void* accepted)
{
    *static_cast<bool*>(accepted) = true;
    button->window()->hide();
}

// OK and Cancel at y, 80 x 22, as both identity dialogs have them.
void AddOkEscButtons(int y, bool& accepted)
{
    auto* ok = new KIV_Button_shortcut(65, y, 80, 22, nullptr);
    ok->copy_label(LangText(Text::kOK_1784).c_str());
    MakeOkButton(*ok);
    ok->callback(SetAccepted, &accepted);
    auto* esc = new Fl_Button(165, y, 80, 22);
    esc->copy_label(LangText(Text::kCancel).c_str());
    MakeEscButton(*esc);
    esc->callback(HideWindowCallback);
}

Fl_Box* ModuleLeftLabel(int y, const std::string& text)
{
    auto* box = new Fl_Box(4, y, 114, 18);
    box->copy_label(text.c_str());
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return box;
}

std::tm ModuleLocalParts(std::int64_t t)
{
    const auto seconds = static_cast<std::time_t>(t);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

// struct tm counts years from 1900 and months from 0, so tm_year 116 and tm_mon 4 become May 2016.
LocalTime ToLocalTime(std::int64_t t)
{
    const std::tm p = ModuleLocalParts(t);
    LocalTime out;
    out.year = static_cast<std::uint16_t>(p.tm_year + 1900);
    out.month = static_cast<std::uint16_t>(p.tm_mon + 1);
    out.day = static_cast<std::uint16_t>(p.tm_mday);
    out.dayOfWeek = static_cast<std::uint16_t>(p.tm_wday);
    out.hour = static_cast<std::uint16_t>(p.tm_hour);
    out.minute = static_cast<std::uint16_t>(p.tm_min);
    out.second = static_cast<std::uint16_t>(p.tm_sec);
    return out;
}

// ---- The dialog that plans a module offline
struct AddModuleState {
    std::uint8_t* type = nullptr;
    LocalTime* date = nullptr;
    KIVIndexChoice* typeChoice = nullptr;
    KIVInput* identity = nullptr;
    Fl_Box* hint = nullptr;
    KIVInput* day = nullptr;
    KIVInput* month = nullptr;
    KIVInput* year = nullptr;
};

void WriteDateFields(AddModuleState& state)
{
    state.day->value(std::to_string(state.date->day).c_str());
    state.month->value(std::to_string(state.date->month).c_str());
    state.year->value(std::to_string(state.date->year).c_str());
}

// Puts a date together from the three fields, an empty one taking today's part, and keeps the
// stored time of day. The clamped result goes back into the fields, so the user sees what became
// of the entry. For type 14 a typed 1.1.2020 lies past the range and becomes its last moment,
// 2015-10-10 22:00 UTC, shown in local time.
void ApplyDateRule(AddModuleState& state)
{
    const LocalTime today = GetLocalTime();
    const auto fieldOr = [](const KIVInput* field, int fallback) {
        const char* text = field->value();
        return text[0] ? std::atoi(text) : fallback;
    };
    LocalTime wanted = *state.date;
    wanted.year = static_cast<std::uint16_t>(fieldOr(state.year, today.year));
    wanted.month = static_cast<std::uint16_t>(fieldOr(state.month, today.month));
    wanted.day = static_cast<std::uint16_t>(fieldOr(state.day, today.day));
    *state.date = ClampFirmwareDate(*state.type, wanted, CurrentCalendarTime());
    WriteDateFields(state);
}

void DateFieldChanged(Fl_Widget*, void* data)
{
    ApplyDateRule(*static_cast<AddModuleState*>(data));
}

// The new type is stored first because ApplyDateRule looks up the range by it; a change of type
// can therefore move the date.
void TypeChanged(Fl_Widget*, void* data)
{
    auto& state = *static_cast<AddModuleState*>(data);
    *state.type = static_cast<std::uint8_t>(state.typeChoice->GetSelectedValue());
    ApplyDateRule(state);
}

// The identity as printed on the type label: hex digits, grouped by blanks or dashes.
bool IsIdentityCharacter(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '-';
}

void ShowIdentityHint(AddModuleState& state, int text)
{
    state.hint->copy_label(LangText(text).c_str());
    state.hint->show();
}

void IdentityChanged(Fl_Widget*, void* data)
{
    auto& state = *static_cast<AddModuleState*>(data);
    std::string text = state.identity->value();
    // A name or a word typed here is refused at once, with the reason, instead of being ignored.
    if (std::erase_if(text, [](char c) { return !IsIdentityCharacter(c); }) > 0) {
        state.identity->value(text.c_str());
        ShowIdentityHint(state, Text::kOnly09AndAFAsOnTypeLabel);
        return;
    }
    if (text.empty())
        state.hint->hide();
    // This counts separators too; the 16 digits are checked in FirmwareDateOfIdentityText. A text
    // such as 1234-5678-9ABC-D has 16 characters but 13 digits, so it gets past here and brings up
    // the incomplete hint.
    if (text.size() < 16)
        return;
    if (const std::optional<LocalTime> date = FirmwareDateOfIdentityText(text, *state.type)) {
        *state.date = *date;
        WriteDateFields(state);
        state.hint->hide();
    } else {
        ShowIdentityHint(state, Text::kIdentityIncomplete);
    }
}

KIVInput* DateField(int x, int width, int maxChars, const char* label, AddModuleState& state)
{
    auto* field = new KIVInput(x, 112, width, 18, label);
    field->align(FL_ALIGN_LEFT);
    field->box(FL_THIN_DOWN_BOX);
    field->numeric = true;
    field->allowDecimals = true;
    field->maxChars = maxChars;
    // The date rule runs once a part is typed whole (the field is left) and at OK: run on every
    // keystroke it would clamp a year half typed.
    field->when(FL_WHEN_RELEASE);
    field->callback(DateFieldChanged, &state);
    return field;
}

}  // namespace

// AddModuleDialog offers the types in this order. The 26 must match the rows: more would not
// compile, fewer would leave zeroed records with an empty name in the choice.
const std::array<ModuleTypeRecord, 26> ModuleTypeTable{{
    {24, "NG11", 852103441, 4291743600},   // 1997-01-01 07:24:01 .. 2105-12-31 23:00:00 UTC
    {22, "NG2", 852103441, 4291743600},
    {21, "NVB", 852103441, 4291743600},
    {19, "WKD", 1092002400, 4291743600},   // 2004-08-08 22:00:00
    {8, "FZ", 852103441, 4291743600},
    {14, "CJ", 873064800, 1444514400},     // 1997-08-31 22:00:00 .. 2015-10-10 22:00:00
    {23, "DXW", 1092002400, 4291743600},
    {34, "TFZ2", 852103441, 4291743600},
    {9, "VF", 852103441, 4291743600},
    {28, "VFB", 1522533600, 4291743600},   // 2018-03-31 22:00:00
    {15, "VF+", 852103441, 4291743600},
    {20, "VFV", 1188597600, 4291743600},   // 2007-08-31 22:00:00
    {29, "VFZ", 1569880800, 4291743600},   // 2019-09-30 22:00:00
    {12, "VH", 862437600, 4291743600},     // 1997-04-30 22:00:00
    {33, "VHN", 852103441, 4291743600},
    {212, "VHZ", 1698879600, 4291743600},  // 2023-11-01 23:00:00
    {30, "VX6", 1569880800, 4291743600},
    {31, "ZDQ", 852103441, 4291743600},
    {25, "ZDX", 852103441, 4291743600},
    {27, "ZDX24", 1488322800, 4291743600}, // 2017-02-28 23:00:00
    {18, "ZT24", 1092002400, 4291743600},
    {11, "ZTT", 891381600, 4291743600},    // 1998-03-31 22:00:00
    {17, "ZTV", 1092002400, 4291743600},
    {26, "ZTZ", 852103441, 4291743600},
    {16, "MJVZ", 852103441, 4291743600},
    {32, "PG", 852103441, 4291743600},
}};

const ModuleTypeRecord* FindModuleType(int type)
{
    for (const ModuleTypeRecord& record : ModuleTypeTable)
        if (record.type == type)
            return &record;
    return nullptr;
}

// A text that fits is returned unchanged. A longer one is converted character by character, each
// taking one byte, so the size of codePage is the number of characters kept. The result is UTF-8
// again and may have more bytes than n: 20 letters ü make 40 bytes.
std::string LimitText(const std::string& utf8, int n)
{
    if (CountUtf8Chars(utf8) - 1 <= n)
        return utf8;
    std::string codePage;
    std::string_view rest = utf8;
    while (!rest.empty() && static_cast<int>(codePage.size()) < n) {
        char byte = '_';
        const int used = Utf8CharToCodePage(rest, byte);
        if (used <= 0) {
            rest.remove_prefix(1);   // a broken byte is dropped, so the loop always advances
            continue;
        }
        codePage += byte;
        rest.remove_prefix(static_cast<std::size_t>(used));
    }
    return CodePageToUtf8(codePage);
}

// Writes back only when something was cut, because setting an input's value moves the caret to the
// end, which would disturb typing in the middle.
void LimitFieldLength(Fl_Widget* widget, void* n)
{
    auto* field = static_cast<Fl_Input*>(widget);
    const std::string text = field->value();
    const std::string limited = LimitText(text, DataAsIndex(n));
    if (limited != text)
        field->value(limited.c_str());
}

// Fixes the upper end first, then walks the ids upwards and leaves out the taken ones, except
// newId. With modules 5, 6 and 10 in the segment, moduleId 10 and newId 7, the list is 7, 8, 9, 11
// and so on; with newId 10 it holds 10 as well.
std::vector<int> ModuleIdChoices(const ModuleIdentity& identity, int segment, int moduleId, int newId)
{
    AllModuleData& model = LiveModel();
    int last = kLastModuleId;
    std::vector<int> segments;
    if (IsSegmentCouplerType(identity.hardwareType)) {
        // The settings item as stored: 255 in its second byte means no coupler id of its own.
        CouplerSettings settings;
        std::array<std::uint8_t, 14> raw{};
        GetItemData(model, segment, moduleId, Item::kCouplerSettings, raw);
        if (!GetSegmentCouplerSettings(model, segment, moduleId, settings) || raw[1] == 255)
            last = kLastSegmentId;
        std::array<std::uint8_t, 128> ids{};
        const int count = GetSegmentIdsLocked(model, 0, ids);
        segments.assign(ids.begin(), ids.begin() + std::min<int>(count, static_cast<int>(ids.size())));
    }
    // A coupler limited to 127 must not take the id of a segment: the two would collide on the bus.
    const bool holdSegmentIds = last == kLastSegmentId && segments.size() > 1;
    std::vector<int> choices;
    for (int id = kDialogFirstId; id <= last; ++id) {
        const bool taken = id == moduleId || model.ModuleExists(segment, id) ||
                           (holdSegmentIds && Contains(segments, id));
        if (!taken || id == newId)
            choices.push_back(id);
    }
    return choices;
}

// One lock covers the whole walk, as GetSegmentUnlocked leaves locking to its caller. The result
// may be empty; AddSegmentDialog then returns false even after OK.
std::vector<int> FreeSegmentIds()
{
    AllModuleData& model = LiveModel();
    std::vector<int> free;
    auto lock = model.Lock();
    for (int id = kDialogFirstId; id <= kLastSegmentId; ++id)
        if (!model.GetSegmentUnlocked(id))
            free.push_back(id);
    return free;
}

// Goes through seconds since 1970 and back. The upper limit is the earlier of the record's latest
// and now, but never below earliest, because std::clamp needs ordered limits: with a clock at
// 1600000000 and type 212 both limits become 1698879600, and so does the result. A type without a
// record gets no limits.
LocalTime ClampFirmwareDate(int type, const LocalTime& date, std::int64_t now)
{
    std::int64_t moment = LocalCalendarTime(date.year, date.month, date.day, date.hour, date.minute, date.second, -1);
    if (const ModuleTypeRecord* record = FindModuleType(type))
        moment = std::clamp(moment, record->earliest, std::max(record->earliest, std::min(record->latest, now)));
    return ToLocalTime(moment);
}

std::optional<LocalTime> FirmwareDateOfIdentityText(const std::string& text, int type)
{
    // Collects the first 16 hex digits and passes over everything else, so grouping does not
    // matter and further digits are ignored.
    std::string digits;
    for (const char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)) && digits.size() < 16)
            digits += c;
    if (digits.size() < 16)
        return std::nullopt;
    const auto pair = [&digits](int n) {
        // n counts from 1: pair(4) reads digits 7 and 8. std::stoi cannot throw here, as digits
        // holds exactly 16 hex digits.
        return static_cast<std::uint8_t>(std::stoi(digits.substr(static_cast<std::size_t>(n - 1) * 2, 2), nullptr, 16));
    };
    // The text is rearranged into the layout handed to Decode: pairs 4 to 8 go to bytes 1 to 5,
    // pairs 1 to 3 to bytes 7 to 9 and the type to byte 11. Bytes 0, 6 and 10 stay zero.
    std::array<std::uint8_t, 12> answer{};
    for (int b = 1; b <= 5; ++b)
        answer[static_cast<std::size_t>(b)] = pair(b + 3);
    for (int b = 7; b <= 9; ++b)
        answer[static_cast<std::size_t>(b)] = pair(b - 6);
    answer[11] = static_cast<std::uint8_t>(type);
    ModuleIdentity identity;
    if (!identity.Decode(answer))
        return std::nullopt;
    LocalTime date;
    // The packed date holds years since 1990, then month and day, the lower two a byte each:
    // 0x1A0512 gives 1990 + 26 = 2016, month 5, day 18.
    date.year = static_cast<std::uint16_t>(1990 + (identity.firmwareDate >> 16));
    date.month = static_cast<std::uint16_t>(identity.firmwareDate >> 8 & 0xFF);
    date.day = static_cast<std::uint16_t>(identity.firmwareDate & 0xFF);
    return date;
}

bool EditModuleProperties(const ModuleIdentity& identity, int segment, int moduleId, std::uint8_t& newId,
                          std::string& name, std::string& comment)
{
    ClosePopupMenus();
    bool accepted = false;
    auto* window = new Fl_Window(310, 224);
    window->copy_label(LangText(Text::kModule_1780).c_str());
    AddDialogTopBar(window->w());
    AddHelpKey(kStartHelpPage);
    const auto row = [](int y, int label, const std::string& value) {
        ModuleLeftLabel(y, LangText(label));
        auto* box = new Fl_Box(120, y, 180, 18);
        box->copy_label(value.c_str());
        box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    };
    row(12, 281, std::to_string(ShownSegmentNumber(LiveModel(), segment)));
    // Affects the shown name only; the id list below still gets the identity unchanged. Packed
    // dates compare in calendar order because the year stands above month and day.
    int shownType = identity.hardwareType;
    if (shownType == 12 && identity.firmwareDate >= kFirstWithNewerCoupler)
        shownType = 212;
    row(36, 1939, std::string(GetModuleTypeName(shownType, false)));
    row(60, 1940, FormatSerialNumber(identity.serial));
    const std::int32_t date = identity.firmwareDate;
    // A date of 0x1A0512 reads 1A0512 (18.05.2016).
    row(84, 1941, PrintfText("%06X (%02d.%02d.%4d)", static_cast<unsigned>(date), date & 0xFF, date >> 8 & 0xFF,
                             1990 + (date >> 16 & 0xFF)));
    KIVInput* nameField = ModuleTextField(120, 112, Text::kName, kNameChars, name);
    KIVInput* commentField = ModuleTextField(120, 136, Text::kComment, kCommentChars, comment);
    // Preselects newId if it is offered, otherwise the first id of the list. A module that has an
    // id then shows that one instead, so OK without a pick returns newId equal to moduleId.
    IdField* idField = MakeIdField(120, 160, Text::kModule, ModuleIdChoices(identity, segment, moduleId, newId));
    if (!idField->ids.empty())
        ShowId(*idField, Contains(idField->ids, newId) ? newId : idField->ids.front());
    if (moduleId != kNoId)
        ShowId(*idField, moduleId);
    AddOkEscButtons(192, accepted);
    window->end();
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    Fl::focus(nullptr);
    RunModalLoop(*window);
    // The fields must be read before the window is deleted, as it owns them. Without any id chosen
    // newId keeps its value.
    if (accepted) {
        name = nameField->value();
        comment = commentField->value();
        if (idField->field->selectedValue >= 0)
            newId = static_cast<std::uint8_t>(idField->field->selectedValue);
    }
    delete idField;
    Fl::delete_widget(window);
    return accepted;
}

// segment is only written, while name and comment also preset the fields. All three change only
// when true is returned.
bool AddSegmentDialog(std::uint8_t& segment, std::string& name, std::string& comment)
{
    ClosePopupMenus();
    bool accepted = false;
    auto* window = new Fl_Window(310, 224);
    window->copy_label(LangText(Text::kAddSegment).c_str());
    AddDialogTopBar(window->w());
    AddHelpKey(kStartHelpPage);
    KIVInput* nameField = ModuleTextField(120, 16, Text::kName, kNameChars, name);
    KIVInput* commentField = ModuleTextField(120, 40, Text::kComment, kCommentChars, comment);
    IdField* idField = MakeIdField(120, 64, Text::kSegment, FreeSegmentIds());
    if (!idField->ids.empty())
        ShowId(*idField, idField->ids.front());
    AddOkEscButtons(192, accepted);
    window->end();
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    RunModalLoop(*window);
    // Without a free id there is nothing to create.
    accepted = accepted && idField->field->selectedValue >= kDialogFirstId;
    if (accepted) {
        segment = static_cast<std::uint8_t>(idField->field->selectedValue);
        name = nameField->value();
        comment = commentField->value();
    }
    delete idField;
    Fl::delete_widget(window);
    return accepted;
}

// Unlike the other two dialogs this one works directly on the caller's type and date while it is
// open, so changes made before Cancel stay in them. OK applies the date rule a final time.
bool AddModuleDialog(std::uint8_t& type, LocalTime& date, bool& check)
{
    ClosePopupMenus();
    bool accepted = false;
    AddModuleState state;
    state.type = &type;
    state.date = &date;
    auto* window = new Fl_Window(360, 240);
    window->copy_label(LangText(Text::kAddModule_1773).c_str());
    AddDialogTopBar(window->w());
    AddHelpKey(kStartHelpPage);
    state.typeChoice = new KIVIndexChoice(240, 16, 100, 18, nullptr);
    state.typeChoice->copy_label(LangText(Text::kType_1774).c_str());
    for (const ModuleTypeRecord& record : ModuleTypeTable)
        state.typeChoice->AddItem(record.type, record.name);
    // Selected before the callback is set, so presetting the type cannot run TypeChanged while the
    // date fields are still null.
    state.typeChoice->SelectValue(type);
    state.typeChoice->callback(TypeChanged, &state);
    state.identity = new KIVInput(160, 64, 180, 18, nullptr);
    state.identity->copy_label(LangText(Text::kIdentity_1775).c_str());
    state.identity->align(FL_ALIGN_LEFT);
    state.identity->box(FL_THIN_DOWN_BOX);
    state.identity->when(FL_WHEN_CHANGED);
    state.identity->callback(IdentityChanged, &state);
    state.identity->copy_tooltip(LangText(Text::kIdentityCharactersGiveFirmwareDate).c_str());
    state.hint = new Fl_Box(20, 86, 320, 18);
    state.hint->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    state.hint->hide();
    // The date's label stands on the row of its fields.
    auto* dateLabel = new Fl_Box(20, 112, 100, 18);
    dateLabel->copy_label(LangText(Text::kDate_1776).c_str());
    dateLabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    state.day = DateField(210, 30, 2, nullptr, state);
    state.day->copy_label(LangText(Text::kDay_1778).c_str());
    state.month = DateField(250, 30, 2, ".", state);
    state.year = DateField(290, 50, 4, ".", state);
    // A value equal to the start of its range is left out, so the field invites typing.
    if (date.day != 1)
        state.day->value(std::to_string(date.day).c_str());
    // A field left blank counts as today's part in ApplyDateRule: an incoming 1.1.1993 shows three
    // empty fields and, if none is filled, comes out as today's date within the type's range.
    if (date.month != 1)
        state.month->value(std::to_string(date.month).c_str());
    if (date.year != 1993)
        state.year->value(std::to_string(date.year).c_str());
    auto* checkButton = new Fl_Check_Button(20, 160, 220, 18);
    checkButton->copy_label(LangText(Text::kAssignIdOnBus).c_str());
    checkButton->value(1);
    auto* ok = new KIV_Button_shortcut(130, 208, 100, 22, nullptr);
    ok->copy_label(LangText(Text::kOK).c_str());
    MakeOkButton(*ok);
    ok->callback(SetAccepted, &accepted);
    auto* cancel = new Fl_Button(240, 208, 100, 22);
    cancel->copy_label(LangText(Text::kCancel).c_str());
    cancel->callback(HideWindowCallback);
    window->end();
    PlaceDialog(*window, DialogPlace::OnWorkArea);
    RunModalLoop(*window);
    // OK can come while a field holds text its callback has not seen, and a date taken from an
    // identity is not clamped yet, so the rule runs once more before returning.
    if (accepted)
        ApplyDateRule(state);
    check = checkButton->value() != 0;
    Fl::delete_widget(window);
    return accepted;
}
