// xmlexport.cpp — the whole project as one XML document for other tools (schema version 7.0).
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "common/jobprogress.h"
#include "common/logging.h"
#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/modelsearchexports.h"
#include "database/moduletextfacts.h"
#include "platform/durablefile.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtext.h"

namespace {

// Both numbers are written twice, in the leading comment and in the Header's Version element, so
// they are changed here and nowhere else.
constexpr int kSchemaMajor = 7;
constexpr int kSchemaMinor = 0;
// Size of the buffer for one decoded command text, including its terminator.
constexpr std::size_t kExportCommandTextBytes = 200;
constexpr std::size_t kPresenceByte = 42;   // of a presence detector's settings record

// Gives the lower-case words of an XML Schema boolean. Callers also pass masked words: any
// non-zero value converts to true, so `word & 0x20` needs no comparison.
const char* Bool(bool value) { return value ? "true" : "false"; }

// A code -> name table, sorted by code.
struct CodeName {
    int code;
    const char* name;
};

// Binary search, so the table must ascend by code. In kScaleUnits, code 7 is found directly; code
// 2 lands on the entry for 5, whose code differs, and yields the fallback. The fallback may be
// null when the caller wants to tell a miss apart.
const char* Lookup(std::span<const CodeName> table, int code, const char* fallback)
{
    const auto it = std::ranges::lower_bound(table, code, {}, &CodeName::code);
    return it != table.end() && it->code == code ? it->name : fallback;
}

// Names for the port type of a PortRecord. These codes are separate from the device codes below:
// 144 is PerTypeXQ here but PerTypeNSV there, so the two tables cannot be merged.
constexpr CodeName kPortPeripheryTypes[] = {
    {38, "PerTypeCVx"},   {46, "PerTypeQJ1"},  {144, "PerTypeXQ"},  {193, "PerTypeWK12"}, {194, "PerTypeWK6"},
    {195, "PerTypeHK12"}, {196, "PerTypeWK8"}, {197, "PerTypeWK12"}, {198, "PerTypeWK6"}, {199, "PerTypeKC6"},
    {200, "PerTypeWVQ4"}, {232, "PerTypeHK8"}, {233, "PerTypeKN8"},
};
// An entry inserted out of order stops the build here; otherwise the binary search could silently
// miss codes.
static_assert(std::ranges::is_sorted(kPortPeripheryTypes, {}, &CodeName::code));

// Names for the types in a module's device slots. Several codes may share a name, for example 16,
// 18, 20 and 22. A code without an entry is exported as UnknownPerType.
constexpr CodeName kDevicePeripheryTypes[] = {
    {5, "PerTypeNWX"}, {6, "PerTypeFC4"}, {13, "PerTypeKX_WK6orWK12"}, {16, "PerTypeWK2"}, {17, "PerTypeWK2_2"},
    {18, "PerTypeWK2"}, {19, "PerTypeWK2_2"}, {20, "PerTypeWK2"}, {21, "PerTypeWK2_2"}, {22, "PerTypeWK2"},
    {23, "PerTypeWK2_2"}, {24, "PerTypeWK3C"}, {26, "PerTypeKZ4L"}, {27, "PerTypeKZ4L_2"}, {29, "PerTypeDK4"},
    {30, "PerTypeDK4"}, {31, "PerTypeDQ4"}, {32, "PerTypeZK"}, {33, "PerTypeKIVWK2K"}, {36, "PerTypeZCK"},
    {40, "PerTypeQKJ"}, {42, "PerTypePVJX"}, {50, "PerTypeDXW"}, {53, "PerTypeZHJF"}, {54, "PerTypeKRX"},
    {56, "PerTypeBDRF"}, {57, "PerTypeWSTV"}, {64, "PerTypeWK4B"}, {66, "PerTypeWK6C_1"}, {67, "PerTypeWK6C_2"},
    {68, "PerTypeWJ6C"}, {69, "PerTypeWJ6C"}, {72, "PerTypeWW_1"}, {73, "PerTypeWW_2"}, {76, "PerTypeWK10B"},
    {77, "PerTypeWK6B"}, {80, "PerTypeBinSens_G3J"}, {83, "PerTypeTDJ_1"}, {84, "PerTypeBinSens_GDJ"},
    {85, "PerTypeTDJ_2"}, {86, "PerTypeTDJ_3"}, {87, "PerTypeTDJ_4"}, {88, "PerTypeBinSens_WGC"},
    {89, "PerTypeBinSens_WGC_2"}, {90, "PerTypeBinSens_WGC_3"}, {91, "PerTypeBinSens_WGC_4"}, {96, "PerTypeQJ2"},
    {97, "PerTypeCO2"}, {98, "PerTypeQJ2_2"}, {100, "PerTypeQJ2"}, {101, "PerTypeQJ2_2"}, {104, "PerTypePJF"},
    {112, "PerTypeSensor"}, {113, "PerTypeSensor_2"}, {114, "PerTypeKX_3"}, {115, "PerTypeKX_4"},
    {116, "PerTypeWXK"}, {117, "PerTypeWXK_2"}, {118, "PerTypeWXK_3"}, {119, "PerTypeWXK_4"}, {120, "PerTypeCVQ"},
    {122, "PerTypeCO2"}, {123, "PerTypeWZV"}, {124, "PerTypeWZV_2"}, {125, "PerTypeWZV_3"}, {126, "PerTypeWZV_4"},
    {128, "PerTypeBinSens_GK4ForGK4X"}, {129, "PerTypeBinSens_GK4ForGK4X_2"}, {130, "PerTypeBinSens_GZ4C"},
    {131, "PerTypeBinSens_GZ4C_2"}, {132, "PerTypeKeyboard_GK4ForGK4X"}, {133, "PerTypeKeyboard_GK4ForGK4X_2"},
    {134, "PerTypeKeyboard_GZ4C"}, {135, "PerTypeKeyboard_GZ4C_2"}, {136, "PerTypeAlarmSens_GZ4C"},
    {137, "PerTypeAlarmSens_GZ4C_2"}, {140, "PerTypeS0_GZ4C"}, {144, "PerTypeNSV"}, {146, "PerTypeNSV_2"},
    {148, "PerTypeNSV_3"}, {150, "PerTypeNSV_4"}, {152, "PerTypeKX_WKB"}, {154, "PerTypeUNQ"},
    {176, "PerTypeBEGARGBW"}, {177, "PerTypeBEGASequencer"}, {178, "PerTypeBEGADALI"}, {221, "PerTypeJYVSQ"},
    {222, "PerTypeJYVDL"}, {253, "PerTypeQJ1"}, {254, "PerTypeCVx"},
};
static_assert(std::ranges::is_sorted(kDevicePeripheryTypes, {}, &CodeName::code));

// Names for the TPort element, keyed by the same port type as kPortPeripheryTypes. A code not
// listed becomes TPortUnknown, and TPort() then leaves out the long-press setting.
constexpr CodeName kTPortTypes[] = {
    {38, "TPortKIVCVx"}, {46, "TPortKIVQJ1"}, {193, "TPortKIVWK12"}, {194, "TPortKIVWK6_2012"}, {195, "TPortKIVHK8"},
    {196, "TPortKIVWK8"}, {197, "TPortKIVWK12"}, {198, "TPortKIVWK6_2012"}, {199, "TPortKIVKC6"},
    {200, "TPortKIVWVQ4"}, {209, "TPortEIBMertenTrancent1Key"}, {210, "TPortEIBMertenTrancent2KeyHor"},
    {211, "TPortEIBMertenTrancent2KeyVer"}, {212, "TPortEIBMertenTrancent4Key"}, {213, "TPortEIBMertenTrancent4Key6"},
    {225, "TPortEIBGiraJungBerkerLegrand"}, {226, "TPortEIBBJ4021"}, {227, "TPortEIBSiemensFeller"},
    {228, "TPortEIBMerten"}, {229, "TPortEIBHagerWYT3x"}, {230, "TPortEIBHagerWYT2x"}, {231, "TPortEIBHagerWYT1x"},
    {232, "TPortKIVHK12"}, {233, "TPortKIVKN8"}, {255, "TPortDefault"},
};
static_assert(std::ranges::is_sorted(kTPortTypes, {}, &CodeName::code));

// Keyed by the variable kind and not by the source type; XmlScaleUnitName converts first. Kinds in
// the gaps, such as 2 to 4, end up as ScaleUnitNative.
constexpr CodeName kScaleUnits[] = {
    {1, "ScaleUnitTemperature"}, {5, "ScaleUnitLux"}, {6, "ScaleUnitPercent"}, {7, "ScaleUnitPercent"},
    {8, "ScaleUnitPPM"}, {9, "ScaleUnitMeterPerSec"}, {10, "ScaleUnitVolt"}, {11, "ScaleUnitAmpere"},
    {12, "ScaleUnitDegree"},
};
static_assert(std::ranges::is_sorted(kScaleUnits, {}, &CodeName::code));

// These types go into the CouplerList and get a short property list of their own instead of the
// module's full set.
bool IsCouplerType(std::uint8_t type) { return type == 12 || type == 33 || type == 212; }
bool IsNonModuleType(std::uint8_t type) { return IsCouplerType(type) || type == 16 || type == 34; }

const char* XmlPeripheryTypeName(int type) { return Lookup(kDevicePeripheryTypes, type, "UnknownPerType"); }

const char* XmlScaleUnitName(int sourceType)
{
    return Lookup(kScaleUnits, GetVariableKindOfSource(static_cast<std::uint8_t>(sourceType)), "ScaleUnitNative");
}

// Builds the elements of one segment. It takes no lock itself and reads the model through the
// unlocked calls, so the model mutex must be held around every call to Module and GroupList.
class XmlWriter {
public:
    explicit XmlWriter(AllModuleData& model) : model_(model) {}

    void Identity(pugi::xml_node node, const ModuleIdentity& id, bool found)
    {
        // The mask keeps the low 24 bits, so the text has exactly six digits even for a negative
        // value: -1 gives FFFFFF, while 0x160901 gives 160901.
        node.append_attribute("firmwareDate") = fmt::format("{:06X}", id.firmwareDate & 0xFFFFFF).c_str();
        const auto& s = id.serial;
        node.append_attribute("serialNo") =
            fmt::format("{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}", s[0], s[1], s[2], s[3], s[4], s[5]).c_str();
        node.append_attribute("foundInBus") = Bool(found);
    }

    void Module(pugi::xml_node modules, pugi::xml_node couplers, ModuleData& m, int id);
    void GroupList(pugi::xml_node list, int segment);

private:
    // The lookup's result is not checked; a text that stays empty is what callers take as "no
    // comment". `kind` selects the sort of element, and `n`, `a` and `b` number it within that
    // kind.
    std::string Comment(ModuleData& m, int kind, int n, int a = 0, int b = 0)
    {
        std::string text;
        m.GetElementComment(kind, n, a, b, 0, text);
        return text;
    }
    // The list element is written even when it has no items. Ids count from 0 and keep their gaps:
    // with comments on items 0 and 3 alone, the ids are 0 and 3.
    void CommentList(pugi::xml_node parent, ModuleData& m, const char* list, const char* item, int kind, int count)
    {
        pugi::xml_node node = parent.append_child(list);
        for (int i = 0; i < count; ++i) {
            const std::string text = Comment(m, kind, i);
            if (text.empty())
                continue;
            pugi::xml_node c = node.append_child(item);
            c.append_attribute("id") = i;
            c.text() = text.c_str();
        }
    }
    void PeripheryList(pugi::xml_node list, ModuleData& m);
    void VariableList(pugi::xml_node list, ModuleData& m, bool nonModule);
    void PropertyList(pugi::xml_node list, ModuleData& m);
    void OutputPorts(pugi::xml_node ports, ModuleData& m, bool nonModule);
    void TPort(pugi::xml_node port, const PortRecord& config);
    void IPort(pugi::xml_node port, ModuleData& m);
    void PPort(pugi::xml_node port, ModuleData& m);
    void DestTables(pugi::xml_node keys, ModuleData& m);

    AllModuleData& model_;
};

// Writes one module or coupler. The identity, name and comment are common to both; after that the
// hardware type decides how much follows, so the two early returns must stay ahead of the
// module-specific parts.
void XmlWriter::Module(pugi::xml_node modules, pugi::xml_node couplers, ModuleData& m, int id)
{
    const ModuleIdentity& identity = *m.GetIdentity();
    const std::uint8_t type = identity.GetEffectiveHardwareType();
    const bool coupler = IsCouplerType(type);
    // The effective hardware type chooses the parent list, so couplers and modules end up in
    // separate lists although the caller walks them in one id order.
    pugi::xml_node node = coupler ? couplers.append_child("Coupler") : modules.append_child("Module");
    node.append_attribute("xsi:type") = std::string(GetModuleTypeName(type, true)).c_str();
    Identity(node, identity, (m.flags & ModuleFlag::kPresent) != 0);
    node.append_attribute("moduleId") = id;
    std::string text;
    m.GetName(text);
    node.append_child("Name").text() = text.c_str();
    m.GetComment(text);
    node.append_child("Comment").text() = text.c_str();
    if (coupler) {
        pugi::xml_node properties = node.append_child("PropertyList");
        CouplerSettings settings;
        // When the settings are not known, the PropertyList stays in place but empty.
        if (m.GetSegmentCouplerSettings(settings)) {
            // The codes do not follow the rates throughout: each step from 0 to 4 halves the rate,
            // but code 6 is the fastest one. Lookup needs this table sorted by code, and no
            // assertion checks it here.
            static constexpr CodeName kRates[] = {{0, "2500"}, {1, "1250"}, {2, "625"}, {3, "312"}, {4, "156"}, {6, "5000"}};
            // Code 5 has no rate of its own; it is written as an empty text.
            properties.append_child("Datarate").text() = Lookup(kRates, settings.mode, "");
            static constexpr CodeName kSend[] = {{0, "no"}, {1, "all"}, {2, "global"}, {3, "all"}};
            properties.append_child("SendToBus").text() = Lookup(kSend, settings.option, "");
            // Code 1 is listed with an empty text, which is also what a code outside the table
            // gets.
            static constexpr CodeName kReceive[] = {{0, "no"}, {1, ""}, {2, "global"}, {3, "all"}};
            properties.append_child("ReceiveFromBus").text() = Lookup(kReceive, settings.byte4, "");
        }
        return;
    }
    // Types 16 and 34 end with identity, name and comment; they have none of the lists below.
    if (type == 16 || type == 34)
        return;
    PeripheryList(node.append_child("PeripheryList"), m);
    VariableList(node.append_child("VariableList"), m, IsNonModuleType(type));
    pugi::xml_node properties = node.append_child("PropertyList");
    PropertyList(properties, m);
    OutputPorts(properties.append_child("OutputPorts"), m, IsNonModuleType(type));
    // The result is not checked: if no port configuration is known, TPort works with the record's
    // default values.
    PortRecord port;
    m.GetPortConfig(port);
    TPort(properties.append_child("TPort"), port);
    IPort(properties.append_child("IPort"), m);
    PPort(properties.append_child("PPort"), m);
    DestTables(properties.append_child("Keys"), m);
    // The last two arguments are the comment kind and the number of items. Kind 2 with 8 asks for
    // the comments of relays 0 to 7.
    CommentList(node, m, "RelayCommentList", "RelayComment", 2, 8);
    CommentList(node, m, "BinarySensorCommentList", "BinarySensorComment", 3, 8);
    CommentList(node, m, "LampCommentList", "LampComment", 8, 12);
    CommentList(node, m, "SumCommentList", "SumComment", 9, 4);
    CommentList(node, m, "RegulatorCommentList", "RegulatorComment", 5, 2);
    CommentList(node, m, "TCodeCommentList", "TCodeComment", 10, 16);
}

// Collects peripheries from three places in a fixed order: the port type, the device slots and the
// P port. One module can therefore contribute several Periphery elements, or none.
void XmlWriter::PeripheryList(pugi::xml_node list, ModuleData& m)
{
    PortRecord port;
    // Port type 255 counts as nothing connected. Any other type without a table entry is exported
    // as a keyboard.
    if (m.GetPortConfig(port) && port.portType != 255) {
        pugi::xml_node p = list.append_child("Periphery");
        p.append_attribute("xsi:type") = Lookup(kPortPeripheryTypes, port.portType, "PerTypeKeyboard");
        p.append_attribute("name") = GetDeviceCodeName(port.portType).c_str();
    }
    for (const auto& device : m.devices) {
        // An empty slot and the types 0 and 255 all mean that there is no device to list.
        if (!device || device->type == 0 || device->type == 255)
            continue;
        pugi::xml_node p = list.append_child("Periphery");
        p.append_attribute("xsi:type") = XmlPeripheryTypeName(device->type);
        p.append_attribute("name") = GetPeripheryName(device->type, 0).c_str();
        // Only the four device types 123 to 126 carry the presence attribute; elsewhere it is left
        // out and not written as false.
        if (device->type >= 123 && device->type <= 126) {
            // Zeroed first, so the presence bit reads as false if GetSettings writes nothing.
            IPortSettingsRecord settings{};
            device->GetSettings(false, settings);
            // Byte 42 is read through a raw byte pointer below; this stops the build if the record
            // ever becomes too short for that.
            static_assert(sizeof settings > kPresenceByte);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&settings);
            p.append_attribute("hasPresence") = Bool((bytes[kPresenceByte] & 0x08) != 0);
        }
    }
    PPortRecord pport;
    if (m.GetPPortConfig(pport)) {
        // The firmware date must be later than 0x090100; that value itself does not qualify. The
        // sensor part must also be of kind 1.
        if (m.GetIdentity()->firmwareDate > 0x090100 && pport.sensorPart && pport.sensorKind == 1) {
            pugi::xml_node p = list.append_child("Periphery");
            p.append_attribute("xsi:type") = "PerTypeBinSens_G8ForG8C";
            p.append_attribute("name") = "G8F/C";
        }
        if (pport.relayPart) {
            pugi::xml_node p = list.append_child("Periphery");
            p.append_attribute("xsi:type") = "PerTypeRelays";
            p.append_attribute("name") = "relays";
        }
    }
}

// Lists what the module can offer as a value: its analog variables, regulator set points,
// thresholds and the native values of certain devices. The first three take their source from the
// variables record; device values have none.
void XmlWriter::VariableList(pugi::xml_node list, ModuleData& m, bool nonModule)
{
    const std::int32_t firmware = m.GetIdentity()->firmwareDate;
    // The limit is 0x160901 for both counts. Firmware 0x160900 gives one variable and one
    // threshold register, 0x160901 gives 12 and 4.
    list.append_attribute("numSupportedAnalogVariables") = nonModule ? 0 : firmware < 0x160901 ? 1 : 12;
    list.append_attribute("numSupportedThresholdRegisters") = !nonModule && firmware >= 0x160901 ? 4 : 1;
    VariablesRecord variables;
    // Bytes of 0xFF make a source read as 255, "none", wherever GetVariables leaves the record
    // untouched.
    std::memset(&variables, 0xFF, sizeof variables);
    m.GetVariables(variables);
    // Turns a variable index into its source. The range check lets callers pass indexes straight
    // from module data; anything outside 0 to 11 reads as 255.
    const auto sourceOf = [&variables](int index) { return index >= 0 && index < 12 ? variables.item6[static_cast<std::size_t>(index)] : 255; };
    // Returns the new node so that the caller can add the sourceType behind the scaleUnit. A null
    // `idName` leaves the id attribute out.
    const auto add = [&list](const char* type, const char* idName, int id, int source) {
        pugi::xml_node v = list.append_child("Variable");
        v.append_attribute("xsi:type") = type;
        if (idName)
            v.append_attribute(idName) = id;
        v.append_attribute("scaleUnit") = XmlScaleUnitName(source);
        return v;
    };
    // Unset variables are skipped without renumbering: if only index 3 has a source, it appears as
    // variableId 3.
    for (int i = 0; i < 12; ++i)
        if (const int source = sourceOf(i); source != 255)
            add("VariableAnalog", "variableId", i, source).append_attribute("sourceType") = source;
    RegulatorRecord regulators;
    if (m.GetRegulators(regulators)) {
        for (int r = 0; r < kRegulatorCount; ++r) {
            const RegulatorBlock& block = regulators.regulators[static_cast<std::size_t>(r)];
            // The variable index comes from the module: one outside the variables names none.
            const int source = block.value == 0xFFFF ? 255 : sourceOf(block.byte8);
            if (source != 255)
                add("VariableRegulatorSetPoint", "regulatorId", r, source).append_attribute("sourceType") = source;
        }
    }
    // `mode` holds the index of the variable the thresholds belong to, and 255 leaves the register
    // without any. With layout 0 a register gives thresholds 0 to 3; with another layout it gives
    // 0 to 4 and is the last one read.
    for (int r = 0; r < 4; ++r) {
        ThresholdRegisterRecord reg{};
        if (!m.GetThresholdRegister(r, reg))
            continue;
        const int source = sourceOf(reg.mode);
        const int count = reg.mode == 255 ? 0 : reg.layout ? 5 : 4;
        for (int d = 0; d < count; ++d) {
            pugi::xml_node v = list.append_child("Variable");
            v.append_attribute("xsi:type") = "VariableThreshold";
            v.append_attribute("registerId") = r;
            v.append_attribute("thresholdId") = d;
            v.append_attribute("scaleUnit") = XmlScaleUnitName(source);
            // A non-zero layout writes 254 here whatever the source is, while the scale unit still
            // comes from the variable.
            v.append_attribute("sourceType") = reg.layout ? 254 : source;
        }
        if (reg.layout)
            break;
    }
    for (const auto& device : m.devices) {
        // An empty slot reads as type 0, which matches none of the branches below.
        const int type = device ? device->type : 0;
        // For values that do not go through the variables record: the unit is fixed to native and
        // no sourceType is written.
        const auto native = [&list](const char* xsiType, const char* idName, int id) {
            pugi::xml_node v = list.append_child("Variable");
            v.append_attribute("xsi:type") = xsiType;
            v.append_attribute(idName) = id;
            v.append_attribute("scaleUnit") = "ScaleUnitNative";
        };
        if (type == 5) {
            for (int i = 0; i < 2; ++i)
                native("VariableEnOceanMeter", "meterId", i);
        } else if (type == 53) {
            for (int i = 0; i < 4; ++i)
                native("VariableZHJF", "variableId", i);
            for (int i = 0; i < 4; ++i)
                native("VariableZHJFf", "variableId", i);
        } else if (type == 140 || type == 141) {
            for (int i = 0; i < 4; ++i)
                native("VariableS0Input", "inputId", i);
        }
    }
}

// Most options are single bits of the configuration word. For 0x25 the beep is enabled with
// KeyPress true and Errors false, and the status messages are enabled as "global" and "immediate".
void XmlWriter::PropertyList(pugi::xml_node list, ModuleData& m)
{
    // A module whose configuration word is not known shows every option off.
    std::uint32_t word = 0;
    m.GetConfigWord(word);
    pugi::xml_node beep = list.append_child("BeepOn");
    beep.append_attribute("enabled") = Bool(word & 0x20);
    // The detail elements exist only while the option itself is on, so a reader must not expect
    // them below enabled="false".
    if (word & 0x20) {
        beep.append_child("KeyPress").text() = Bool(word & 0x1);
        beep.append_child("Errors").text() = Bool(word & 0x2);
    }
    pugi::xml_node status = list.append_child("StatusMessages");
    status.append_attribute("enabled") = Bool(word & 0x4);
    if (word & 0x4) {
        status.append_child("NotificationMode").text() = (word & 0x8) ? "local" : "global";
        status.append_child("NotificationDelay").text() = (word & 0x10) ? "normal" : "immediate";
    }
    list.append_child("SendInternalCommandsToBus").text() = Bool(word & 0x40);
    PortRecord port;
    m.GetPortConfig(port);
    // Inverted: a stored 0 means that the key lock is permitted. TransponderEnabled below reads
    // its flag in the same way.
    list.append_child("PermitKeyLockTableA").text() = Bool(port.flags[2] == 0);
    IPortSettings iport;
    m.GetIPortSettings(iport);
    list.append_child("TransponderEnabled").text() = Bool(iport.flags[8] == 0);
    // Also inverted, so a configuration word of 0 gives true here.
    list.append_child("OutputMode200").text() = Bool(!(word & kStepModeBit));
}

// Writes the status command of up to four outputs, together with either their settings (kind 1) or
// just their comments (kind 2). StatusCommands is appended first and so stays ahead of the Output
// elements added in the loop.
void XmlWriter::OutputPorts(pugi::xml_node ports, ModuleData& m, bool nonModule)
{
    const ModuleIdentity& identity = *m.GetIdentity();
    pugi::xml_node statusCommands = ports.append_child("StatusCommands");
    OutputRecord outputs;
    m.GetOutputs(outputs);
    PortRecord port;
    m.GetPortConfig(port);
    if (outputs.kind == 2) {
        static constexpr CodeName kAutoOff[] = {{0, "no"}, {1, "70s"}, {2, "140s"}};
        // The null fallback tells an unknown motor option apart; the attribute is then left out.
        if (const char* autoOff = Lookup(kAutoOff, outputs.motorOption, nullptr))
            ports.append_attribute("autoOff") = autoOff;
    }
    const std::int32_t firmware = identity.firmwareDate;
    // Only whether this is zero matters below: modules with key tables send older status commands
    // to table A, those without to table C.
    const int tables = nonModule ? 0 : firmware >= 0x160119 ? 10 : firmware >= 0x12081C ? 5 : identity.GetBaseKeyTableCount();
    const bool newer = !nonModule && firmware >= 0x100510;
    // The bit for each output in turn. The bits are not contiguous: a mask of 0x12 means status
    // commands for outputs 2 and 3.
    static constexpr std::uint8_t kStatusBits[] = {0x1, 0x2, 0x10, 0x20};
    // Capped at four because kStatusBits has four entries and is indexed by the loop.
    const int count = std::min(identity.GetOutputCount(), 4);
    for (int i = 0; i < count; ++i) {
        pugi::xml_node out = statusCommands.append_child("Output");
        out.text() = Bool((port.mask & kStatusBits[i]) != 0);
        out.append_attribute("id") = i + 1;
        out.append_attribute("destTable") = newer ? "D" : tables != 0 ? "A" : "C";
        // From firmware 0x100510 on, outputs 1 to 4 map to keys 1 to 4 of table D. Before that
        // they map to keys 7 to 10 of table A or C.
        out.append_attribute("destKey") = newer ? i + 1 : i + 7;
        const OutputChannel& channel = outputs.outputs[static_cast<std::size_t>(i)];
        if (outputs.kind == 1) {
            pugi::xml_node o = ports.append_child("Output");
            o.append_attribute("id") = i + 1;
            static constexpr CodeName kModes[] = {{0, "dimmer"}, {1, "PPC"}, {2, "switch 1%"}, {3, "switch"}};
            o.append_attribute("mode") = Lookup(kModes, channel.mode, "unknown");
            // The raw hardware type decides here, not the effective one that Module uses.
            const std::uint8_t type = identity.hardwareType;
            o.append_attribute("extra") = (type == 8 || type == 14 || type == 21 || type == 22 || type == 24) ? "0-10V" : "disabled";
            static constexpr CodeName kCurves[] = {{0, "1"}, {1, "linear"}, {2, "LED"}, {3, "halogen"}};
            o.append_attribute("charTable") = Lookup(kCurves, channel.curve, "unknown");
            // Kind 1 stores the comment as the element's text even when it is empty; kind 2
            // creates its comment element only for a text that exists.
            o.text() = Comment(m, 1, i).c_str();
        } else if (outputs.kind == 2) {
            const std::string text = Comment(m, 1, i);
            if (!text.empty()) {
                pugi::xml_node o = ports.append_child("OutputPortComment");
                o.text() = text.c_str();
                o.append_attribute("id") = i + 1;
            }
        }
    }
    static constexpr CodeName kPortsTypes[] = {{0, "OutputPortsDisabled"}, {1, "OutputPortsDefault"}, {2, "OutputPortsMotor"}};
    // Attributes may be added after the children, since the tree is printed only once the segment
    // is complete.
    ports.append_attribute("xsi:type") = Lookup(kPortsTypes, outputs.kind, "");
}

void XmlWriter::TPort(pugi::xml_node port, const PortRecord& config)
{
    const char* type = Lookup(kTPortTypes, config.portType, "TPortUnknown");
    port.append_attribute("xsi:type") = type;
    // Types 38 and 46 and all unlisted ones get the xsi:type alone. The comparison is by text
    // because Lookup reports a miss only through its fallback.
    if (config.portType == 38 || config.portType == 46 || std::strcmp(type, "TPortUnknown") == 0)
        return;
    const std::uint32_t longPress = config.modeBits;
    // The values 64, 128 and 192 have names; everything else, including 0, is written as
    // "immediate".
    port.append_child("LongDetection").text() =
        longPress == 64 ? "short" : longPress == 128 ? "medium" : longPress == 192 ? "long" : "immediate";
}

// The mode decides the xsi:type and which of the option bytes mean anything. Only modes 2 and 5
// have child elements; a mode without a case is exported as IPortUnknown.
void XmlWriter::IPort(pugi::xml_node port, ModuleData& m)
{
    IPortSettings settings;
    m.GetIPortSettings(settings);
    switch (settings.mode) {
    case 2:
        port.append_child("LargeRemoteControls").text() = Bool(settings.options[0] != 0);
        port.append_child("UseAccessCodes").text() = Bool(settings.options[2] != 0);
        port.append_child("DestTables").text() = settings.options[1] ? "B/C" : "A/B";
        port.append_attribute("xsi:type") = "IPortIRRemoteControl";
        break;
    case 3: port.append_attribute("xsi:type") = "IPortIRAccessControl"; break;
    case 5:
        port.append_child("ImpulseCount").text() = settings.options[4] ? "50" : "1";
        port.append_attribute("xsi:type") = "IPortImpulseCounter";
        break;
    case 15: port.append_attribute("xsi:type") = "IPortNoSensor"; break;
    default: port.append_attribute("xsi:type") = "IPortUnknown"; break;
    }
}

// Three outcomes: no record means no relays, a record with neither part means virtual relays, and
// anything else is hardware with `enabled` telling whether the relay part is there.
void XmlWriter::PPort(pugi::xml_node port, ModuleData& m)
{
    PPortRecord p;
    // Captures the record by reference, so it may run only after GetPPortConfig has filled `p`, as
    // both calls below do.
    const auto relayStatus = [&port, &p] {
        pugi::xml_node r = port.append_child("RelayStatusCommands");
        r.append_child("Relay1-4").text() = Bool(p.shutterMode1To4 != 0);
        r.append_child("Relay5-8").text() = Bool(p.shutterMode5To8 != 0);
    };
    if (!m.GetPPortConfig(p)) {
        port.append_attribute("xsi:type") = "PPortNoRelays";
        return;
    }
    if (!p.sensorPart && !p.relayPart) {
        port.append_attribute("xsi:type") = "PPortVirtualRelays";
        relayStatus();
        return;
    }
    port.append_attribute("xsi:type") = "PPortHwRelays";
    port.append_attribute("enabled") = Bool(p.relayPart != 0);
    relayStatus();
    // With a sensor part alone the element ends here, without shutter settings or motor
    // positioning.
    if (!p.relayPart)
        return;
    pugi::xml_node shutter = port.append_child("ShutterControl");
    shutter.append_child("ShutterOn1-4").text() = Bool(p.shutterMode1To4 != 0);
    shutter.append_child("ShutterOn5-8").text() = Bool(p.shutterMode5To8 != 0);
    // Codes 0, 1 and 2 stand for 1100, 500 and 300; every other code gives 100.
    shutter.append_child("ShutterSwitchDelay").text() = p.switchDelay == 0 ? 1100 : p.switchDelay == 1 ? 500 : p.switchDelay == 2 ? 300 : 100;
    shutter.append_child("UseTimeLimit14s").text() = Bool(p.timeLimit != 0);
    port.append_child("MotorPositioning").text() = Bool(p.motorPositioning != 0);
}

// Writes the key tables that have at least one valid entry. For each key it takes the first
// function alone, which is why the Fnct id is the constant 1, and decodes its three commands into
// text.
void XmlWriter::DestTables(pugi::xml_node keys, ModuleData& m)
{
    const int tables = std::min(m.GetIdentity()->GetKeyTableCount(), kKeyTableMax);
    for (int t = 0; t < tables; ++t) {
        // The indexes 4 to 6 are left out but the letters do not close up: index 3 is table D and
        // the next one written is index 7, table H.
        if (t >= 4 && t <= 6)
            continue;
        pugi::xml_node table = keys.append_child("Table");
        table.append_attribute("id") = std::string(1, static_cast<char>('A' + t)).c_str();
        // The Table element is created before its keys are known and removed again after the loop
        // if none was valid.
        bool any = false;
        for (int k = 0; k < kKeysPerTable; ++k) {
            KeyEntry entry;
            if (!m.GetKeyCommand(t, k, 0, entry) || !entry.valid)
                continue;
            any = true;
            pugi::xml_node key = table.append_child("Key");
            key.append_attribute("id") = k + 1;
            if (const std::string text = Comment(m, 13, t, k); !text.empty())
                key.append_attribute("comment") = text.c_str();
            pugi::xml_node fnct = key.append_child("Fnct");
            fnct.append_attribute("id") = 1;
            fnct.append_attribute("destSeg") = entry.targetSegment;
            fnct.append_attribute("destType") = entry.groupFlag ? "group" : "module";
            fnct.append_attribute("destId") = entry.target;
            const std::string fnctComment = Comment(m, 14, t, k, 0);
            if (!fnctComment.empty())
                fnct.append_attribute("comment") = fnctComment.c_str();
            // A target of 0 means the module itself, so its own id is used to find the decode
            // context. The destId attribute above still shows the stored 0.
            const int destId = entry.target == 0 ? static_cast<int>(m.moduleId) : entry.target;
            ModuleData* target = model_.GetModuleUnlocked(entry.targetSegment, destId);
            // The command text depends on the target module as well as the sender. For a group
            // there is no single target, so null is passed.
            const DecodeContext context = GetDecodeContextByModule(&m, entry.groupFlag ? nullptr : target);
            static constexpr const char* kCommandTypes[] = {"hit", "make", "break"};
            // The order of kCommandTypes must match that of `entry.commands`, since one index
            // serves both.
            for (int c = 0; c < 3; ++c) {
                pugi::xml_node command = fnct.append_child("Command");
                command.append_attribute("type") = kCommandTypes[c];
                // The function has one comment, and it is repeated on each of its three commands.
                if (!fnctComment.empty())
                    command.append_attribute("comment") = fnctComment.c_str();
                const KeyCommand& cmd = entry.commands[static_cast<std::size_t>(c)];
                const std::array<std::uint8_t, 3> record{cmd.code, cmd.param1, cmd.param2};
                // A fresh zero-filled buffer for each command, so no text from the previous one
                // can remain.
                std::array<char, kExportCommandTextBytes> text{};
                DecodeCommandRecordText(text.data(), text.size(), record, entry.groupFlag != 0, context, false);
                command.text() = text.data();
            }
        }
        if (!any)
            keys.remove_child(table);
    }
}

// The groups come from the segment's group map, their names from comments kept in its coupler. The
// caller must hold the model mutex, as the segment and the coupler are used by pointer.
void XmlWriter::GroupList(pugi::xml_node list, int segment)
{
    const SegmentData* seg = model_.GetSegmentUnlocked(segment);
    ModuleData* coupler = seg ? seg->Module(seg->couplerId) : nullptr;
    for (const auto& [group, members] : GetSegmentGroupMapUnlocked(model_, segment)) {
        pugi::xml_node node = list.append_child("Group");
        node.append_attribute("groupId") = group;
        std::string name;
        // Without a coupler the groups are still listed, each with an empty Name element.
        if (coupler)
            coupler->GetCommentById(253, static_cast<std::uint8_t>(group), name);
        node.append_child("Name").text() = name.c_str();
        pugi::xml_node memberList = node.append_child("MemberList");
        for (int id : members)
            memberList.append_child("Member").append_attribute("moduleId") = id;
    }
}

// pugixml's output straight into the durable file's buffered stream.
class FileXmlWriter : public pugi::xml_writer {
public:
    // Does not own the stream: the DurableFile behind it must outlive this writer.
    explicit FileXmlWriter(std::FILE* file) : file_(file) {}
    void write(const void* data, std::size_t size) override
    {
        // pugixml's write callback returns nothing, so an error can only be remembered. The flag
        // is not reset by later successful writes, and ExportXml checks it once at the end.
        if (std::fwrite(data, 1, size, file_) != size)
            failed = true;
    }
    void Text(std::string_view text) { write(text.data(), text.size()); }

    bool failed = false;

private:
    std::FILE* file_;
};

// One tab per level; the tabs in the literals of WriteXmlSegments must match it for the
// indentation to line up.
constexpr const char* kXmlIndent = "\t";

// `depth` is the level the node would have in the full document, which is what makes separately
// printed pieces line up.
void PrintXml(pugi::xml_node node, FileXmlWriter& out, int depth)
{
    node.print(out, kXmlIndent, pugi::format_default, pugi::encoding_utf8, static_cast<unsigned>(depth));
}

// The declaration, the comment, the project's opening tag and its header, as the whole document
// would print them.
void WriteXmlHead(FileXmlWriter& out, const std::string& path, const std::string& generator)
{
    // A scratch tree that supplies correctly escaped text for the comment and the header. Its two
    // root nodes are printed one by one, at depth 0 and 1.
    pugi::xml_document doc;
    doc.append_child(pugi::node_comment)
        .set_value(fmt::format("\nKIV XML Project\nCompatible with KIV XML-Schema {}.{}\n", kSchemaMajor, kSchemaMinor).c_str());
    pugi::xml_node header = doc.append_child("Header");
    pugi::xml_node version = header.append_child("Version");
    version.append_attribute("major") = kSchemaMajor;
    version.append_attribute("minor") = kSchemaMinor;
    header.append_child("Generator").text() = generator.c_str();
    header.append_child("Source").text() = path.c_str();
    out.Text("<?xml version=\"1.0\"?>\n");
    PrintXml(doc.first_child(), out, 0);
    // Written by hand because the element stays open while the segments are printed one at a time.
    // ExportXml must write the matching end tag.
    out.Text("<Project xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
             "xsi:noNamespaceSchemaLocation=\"kivschemaVEKPlus.xsd\">\n");
    PrintXml(header, out, 1);
}

// The ids of the segments there are now; their modules make the progress's total.
std::vector<int> XmlSegmentIds(AllModuleData& model, JobProgress* progress)
{
    std::vector<int> ids;
    long modules = 0;
    // Held for the count only. Segments can disappear once it is released, so the ids are a
    // snapshot, and BuildXmlSegment looks each one up again.
    auto lock = model.Lock();
    for (const auto& seg : model.SegmentsUnlocked()) {
        if (!seg)
            continue;
        ids.push_back(static_cast<int>(seg->id));
        for (int m = kFirstModuleId; m <= kLastModuleId; ++m)
            modules += seg->Module(m) != nullptr ? 1 : 0;
    }
    // Modules added or removed during the export are not reflected here, so `done` need not end
    // exactly at this total.
    if (progress != nullptr)
        progress->total.store(modules);
    return ids;
}

// One segment's element, the model mutex held for one module at a time, so the bus threads wait
// no longer than one module takes. False when the segment went meanwhile or the job was cancelled.
bool BuildXmlSegment(AllModuleData& model, int id, pugi::xml_node segments, JobProgress* progress)
{
    XmlWriter writer(model);
    pugi::xml_node segment = segments.append_child("Segment");
    {
        // The inner scope releases the mutex before the loop below takes it again for each module.
        auto lock = model.Lock();
        const SegmentData* seg = model.GetSegmentUnlocked(id);
        if (seg == nullptr)
            return false;
        // A segment whose coupler is not known is written with id 0 instead of its own.
        segment.append_attribute("segmentId") = seg->couplerId == kPlaceholderId ? 0 : id;
    }
    pugi::xml_node couplers = segment.append_child("CouplerList");
    pugi::xml_node modules = segment.append_child("ModuleList");
    bool anyModule = false;
    for (int m = kFirstModuleId; m <= kLastModuleId; ++m) {
        // Checked before the lock is taken, so a cancelled job stops without waiting for the mutex
        // once more.
        if (progress != nullptr && progress->cancelled.load())
            return false;
        auto lock = model.Lock();
        // Looked up again for every module: a pointer from an earlier round may be stale, because
        // the segment can be removed while the mutex is free.
        const SegmentData* seg = model.GetSegmentUnlocked(id);
        if (seg == nullptr)
            return false;
        if (ModuleData* module = seg->Module(m)) {
            writer.Module(modules, couplers, *module, m);
            anyModule = true;
            if (progress != nullptr)
                progress->done.fetch_add(1);
        }
    }
    // A segment without modules keeps its two empty lists but gets no component or group list, and
    // still counts as built.
    if (!anyModule)
        return true;
    // Components and groups are written under one hold of the mutex, so the two lists show the
    // same moment.
    auto lock = model.Lock();
    const SegmentData* seg = model.GetSegmentUnlocked(id);
    if (seg == nullptr)
        return false;
    pugi::xml_node components = segment.append_child("UnprogComponentList");
    for (const UnprogComponent& component : seg->components) {
        ModuleIdentity identity;
        // The stored answer is decoded like a module's identity, so Identity() can write both in
        // the same form.
        identity.Decode(component.Answer());
        pugi::xml_node node = components.append_child("UnprogComponent");
        node.append_attribute("typeText") = std::string(GetModuleTypeName(identity.GetEffectiveHardwareType(), true)).c_str();
        // Found is fixed to true, as a component is in this list because it answered.
        writer.Identity(node, identity, true);
    }
    writer.GroupList(segment.append_child("GroupList"), id);
    return true;
}

// The segments one by one: each is built, printed into the file and let go before the next, so
// the export holds one segment in memory, never the whole document.
bool WriteXmlSegments(AllModuleData& model, FileXmlWriter& out, JobProgress* progress)
{
    const std::vector<int> ids = XmlSegmentIds(model, progress);
    bool opened = false;
    for (const int id : ids) {
        pugi::xml_document doc;
        // False has two causes, told apart by the cancel flag: a cancelled job ends the export,
        // while a vanished segment is skipped and its partial tree dropped along with `doc`.
        if (!BuildXmlSegment(model, id, doc.append_child("SegmentList"), progress)) {
            if (progress != nullptr && progress->cancelled.load())
                return false;
            continue;
        }
        // The list is opened at the first segment really written, so one that vanished leaves no
        // trace in the file.
        out.Text(opened ? "" : "\t<SegmentList>\n");
        opened = true;
        // The SegmentList node in `doc` is merely a parent for building; its Segment child is what
        // gets printed, two levels below the root.
        PrintXml(doc.first_child().first_child(), out, 2);
    }
    // If nothing was opened, a self-closing element keeps the list present in the document.
    out.Text(opened ? "\t</SegmentList>\n" : "\t<SegmentList />\n");
    return true;
}

}  // namespace

// Streams the head, the segments and the end tag into a DurableFile and commits once at the end.
// The model mutex is not held while anything is printed to the file.
bool ExportXml(AllModuleData& model, const std::string& path, int ignored, const std::string& generator,
               JobProgress* progress)
{
    (void)ignored;
    DurableFile file(path);
    if (file.File() == nullptr) {
        FILE_LOG->warn("ExportXml {} failed: {}", path, std::strerror(file.Error()));
        // Set after the log call, since logging may itself change errno; the caller gets the
        // file's error.
        errno = file.Error();
        return false;
    }
    FileXmlWriter out(file.File());
    WriteXmlHead(out, path, generator);
    const bool complete = WriteXmlSegments(model, out, progress);
    out.Text("</Project>\n");
    // A cancelled export is not logged as a failure and is never committed as a success.
    if (!complete)
        return file.Commit(false);
    // Passing `!out.failed` brings a failed write from anywhere in the export into the commit, so
    // neither a short write nor a failing commit is reported as success.
    if (!file.Commit(!out.failed)) {
        FILE_LOG->warn("ExportXml {} failed: {}", path, std::strerror(file.Error()));
        errno = file.Error();
        return false;
    }
    return true;
}
