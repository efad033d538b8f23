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
#include "common/jobprogress.h"
#include "common/logging.h"
#include "common/variablevalues.h"
#include "database/allmoduledata.h"
#include "database/modelcomponents.h"
#include "database/exports/xmlexport.h"
#include "database/moduletextfacts.h"
#include "database/exports/xmlstream.h"
#include "platform/durablefile.h"
#include "telegramtexts/decodecontext.h"
#include "telegramtexts/moduleidentity.h"
#include "telegramtexts/nametables.h"
#include "telegramtexts/telegramtext.h"

namespace {

// Writes the project as XML in a stream of segments, so that neither the memory used nor the time
// the model is locked grows with the project. ExportXml opens a durable file and writes the head;
// WriteXmlSegments then has each segment built as text and puts it into the file before the next.
// WriteXmlSegment takes the mutex for one module at a time and lets XmlWriter turn the records
// into elements, with couplers and modules in separate buffers joined afterwards. Code tables
// translate device numbers into schema names. The file replaces the old one only through a
// successful Commit.
constexpr int kSchemaMajor = 7;
constexpr int kSchemaMinor = 0;
constexpr std::size_t kExportCommandTextBytes = 200;
constexpr std::size_t kPresenceByte = 42;   // of a presence detector's settings record

// A code -> name table, sorted by code.
struct CodeName {
    int code;
    const char* name;
};

// A binary search: lower_bound gives the first entry not below the code, which may be a different
// one. In kDevicePeripheryTypes code 41 lands on 42, does not match and yields the fallback.
const char* Lookup(std::span<const CodeName> table, int code, const char* fallback)
{
    const auto it = std::ranges::lower_bound(table, code, {}, &CodeName::code);
    return it != table.end() && it->code == code ? it->name : fallback;
}

// For port types, kept apart from the device types below because the same number can mean
// something else: 144 is PerTypeXQ here and PerTypeNSV there.
constexpr CodeName kPortPeripheryTypes[] = {
    {38, "PerTypeCVx"},   {46, "PerTypeQJ1"},  {144, "PerTypeXQ"},  {193, "PerTypeWK12"}, {194, "PerTypeWK6"},
    {195, "PerTypeHK12"}, {196, "PerTypeWK8"}, {197, "PerTypeWK12"}, {198, "PerTypeWK6"}, {199, "PerTypeKC6"},
    {200, "PerTypeWVQ4"}, {232, "PerTypeHK8"}, {233, "PerTypeKN8"},
};
// Lookup would miss entries silently in an unsorted table, so a new entry in the wrong place stops
// the build.
static_assert(std::ranges::is_sorted(kPortPeripheryTypes, {}, &CodeName::code));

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

// Has an entry for 255, which PeripheryList leaves out: such a port gets a TPort element but no
// Periphery.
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

// Keyed by the kind of a variable and not by its source type; XmlScaleUnitName converts one into
// the other first.
constexpr CodeName kScaleUnits[] = {
    {1, "ScaleUnitTemperature"}, {5, "ScaleUnitLux"}, {6, "ScaleUnitPercent"}, {7, "ScaleUnitPercent"},
    {8, "ScaleUnitPPM"}, {9, "ScaleUnitMeterPerSec"}, {10, "ScaleUnitVolt"}, {11, "ScaleUnitAmpere"},
    {12, "ScaleUnitDegree"},
};
static_assert(std::ranges::is_sorted(kScaleUnits, {}, &CodeName::code));


const char* XmlPeripheryTypeName(int type) { return Lookup(kDevicePeripheryTypes, type, "UnknownPerType"); }

const char* XmlScaleUnitName(int sourceType)
{
    return Lookup(kScaleUnits, GetVariableKindOfSource(static_cast<std::uint8_t>(sourceType)), "ScaleUnitNative");
}

// Writes the elements of modules and group lists. It keeps no lock of its own: Module and
// GroupList read the model unlocked and expect the caller to hold the mutex.
class XmlWriter {
public:
    explicit XmlWriter(AllModuleData& model) : model_(model) {}

    // Writes attributes, so it must be called while the element is open and has no content yet.
    // Static, because the list of unprogrammed components uses it as well.
    static void Identity(XmlStream& x, const ModuleIdentity& id, bool found)
    {
        x.HexAttribute("firmwareDate", static_cast<std::uint32_t>(id.firmwareDate) & 0xFFFFFF, 6);
        x.HexAttribute("serialNo", id.serial);
        x.Attribute("foundInBus", found);
    }

    void Module(XmlStream& x, ModuleData& m, int id);
    void GroupList(XmlStream& x, int segment);

private:
    std::string Comment(ModuleData& m, int kind, int n, int a = 0, int b = 0)
    {
        // Starts out empty, so a comment that is not found reads as an empty text.
        std::string text;
        m.GetElementComment(kind, n, a, b, 0, text);
        return text;
    }
    // The list element is written even when it stays empty. Its ids count from 0, unlike those of
    // outputs and keys, which count from 1.
    void CommentList(XmlStream& x, ModuleData& m, const char* list, const char* item, int kind, int count)
    {
        x.Open(list);
        for (int i = 0; i < count; ++i) {
            const std::string text = Comment(m, kind, i);
            if (text.empty())
                continue;
            x.Open(item);
            x.Attribute("id", i);
            x.Text(text);
            x.Close();
        }
        x.Close();
    }
    void PeripheryList(XmlStream& x, ModuleData& m);
    void VariableList(XmlStream& x, ModuleData& m, bool nonModule);
    void PropertyList(XmlStream& x, ModuleData& m);
    void OutputPorts(XmlStream& x, ModuleData& m, bool nonModule);
    void TPort(XmlStream& x, const PortRecord& config);
    void IPort(XmlStream& x, ModuleData& m);
    void PPort(XmlStream& x, ModuleData& m);
    void DestTables(XmlStream& x, ModuleData& m);
    void KeyElement(XmlStream& x, ModuleData& m, int table, int key, const KeyEntry& entry);

    AllModuleData& model_;
};

// A coupler goes to the couplers' stream, every other module to the modules' one.
void XmlWriter::Module(XmlStream& x, ModuleData& m, int id)
{
    // The element's attributes come first, then Name and Comment, then what the type calls for.
    // Couplers and types 16 and 34 return early, and each of these paths must close the elements
    // it opened.
    const ModuleIdentity& identity = *m.GetIdentity();
    const std::uint8_t type = identity.GetEffectiveHardwareType();
    // WriteXmlSegment picks the stream with the same test; both must agree, or a Module element
    // would end up in the coupler list.
    const bool coupler = IsSegmentCouplerType(type);
    x.Open(coupler ? "Coupler" : "Module");
    x.Attribute("xsi:type", GetModuleTypeName(type, true));
    Identity(x, identity, (m.flags & ModuleFlag::kPresent) != 0);
    x.Attribute("moduleId", id);
    std::string text;
    m.GetName(text);
    x.Element("Name", text);
    m.GetComment(text);
    x.Element("Comment", text);
    if (coupler) {
        x.Open("PropertyList");
        CouplerSettings settings;
        // Settings that cannot be read leave the PropertyList empty.
        if (m.GetSegmentCouplerSettings(settings)) {
            static constexpr CodeName kRates[] = {{0, "2500"}, {1, "1250"}, {2, "625"}, {3, "312"}, {4, "156"}, {6, "5000"}};
            // Code 5 has no rate of its own; it is written as an empty text.
            x.Element("Datarate", Lookup(kRates, settings.mode, ""));
            static constexpr CodeName kSend[] = {{0, "no"}, {1, "all"}, {2, "global"}, {3, "all"}};
            x.Element("SendToBus", Lookup(kSend, settings.option, ""));
            static constexpr CodeName kReceive[] = {{0, "no"}, {1, ""}, {2, "global"}, {3, "all"}};
            x.Element("ReceiveFromBus", Lookup(kReceive, settings.byte4, ""));
        }
        x.Close();
        x.Close();
        return;
    }
    // These two types end after name and comment, without periphery, properties or comment lists.
    if (type == 16 || type == 34) {
        x.Close();
        return;
    }
    x.Open("PeripheryList");
    PeripheryList(x, m);
    x.Close();
    // The flag stands for couplers and interfaces, for which VariableList reports no analog
    // variables and OutputPorts no key tables.
    VariableList(x, m, IsCouplerOrInterfaceType(type));
    x.Open("PropertyList");
    PropertyList(x, m);
    OutputPorts(x, m, IsCouplerOrInterfaceType(type));
    PortRecord port;
    m.GetPortConfig(port);
    TPort(x, port);
    IPort(x, m);
    PPort(x, m);
    x.Open("Keys");
    DestTables(x, m);
    x.Close();
    x.Close();
    // The last two arguments are the kind of comment and how many elements are asked for: relays
    // are kind 2 with ids 0 to 7. Output comments, kind 1, and key comments, kinds 13 and 14, are
    // written with their own elements.
    CommentList(x, m, "RelayCommentList", "RelayComment", 2, 8);
    CommentList(x, m, "BinarySensorCommentList", "BinarySensorComment", 3, 8);
    CommentList(x, m, "LampCommentList", "LampComment", 8, 12);
    CommentList(x, m, "SumCommentList", "SumComment", 9, 4);
    CommentList(x, m, "RegulatorCommentList", "RegulatorComment", 5, 2);
    CommentList(x, m, "TCodeCommentList", "TCodeComment", 10, 16);
    x.Close();
}

void XmlWriter::PeripheryList(XmlStream& x, ModuleData& m)
{
    // Entries come from three places in turn: the port's configuration, the device list and the P
    // port.
    PortRecord port;
    if (m.GetPortConfig(port) && port.portType != 255) {
        x.Open("Periphery");
        // A port type that the table does not know is written as a keyboard.
        x.Attribute("xsi:type", Lookup(kPortPeripheryTypes, port.portType, "PerTypeKeyboard"));
        x.Attribute("name", GetDeviceCodeName(port.portType));
        x.Close();
    }
    for (const auto& device : m.devices) {
        if (!device || device->type == 0 || device->type == 255)
            continue;
        x.Open("Periphery");
        x.Attribute("xsi:type", XmlPeripheryTypeName(device->type));
        x.Attribute("name", GetPeripheryName(device->type, 0));
        // For these four types the presence mark is bit 0x08 of byte 42 in the settings, read as
        // raw bytes: 0x0C there gives true, 0x04 false. The record starts zeroed, so settings left
        // unfilled give false.
        if (device->type >= 123 && device->type <= 126) {
            IPortSettingsRecord settings{};
            device->GetSettings(false, settings);
            // Stops the build if the record became too short for the byte read below.
            static_assert(sizeof settings > kPresenceByte);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&settings);
            x.Attribute("hasPresence", (bytes[kPresenceByte] & 0x08) != 0);
        }
        x.Close();
    }
    PPortRecord pport;
    if (m.GetPPortConfig(pport)) {
        // The sensor entry needs a recent enough firmware as well as the configuration; the relay
        // entry below goes by the configuration alone.
        if (m.GetIdentity()->firmwareDate >= kFirstWithBinarySensors && pport.sensorPart && pport.sensorKind == 1) {
            x.Open("Periphery");
            x.Attribute("xsi:type", "PerTypeBinSens_G8ForG8C");
            x.Attribute("name", "G8F/C");
            x.Close();
        }
        if (pport.relayPart) {
            x.Open("Periphery");
            x.Attribute("xsi:type", "PerTypeRelays");
            x.Attribute("name", "relays");
            x.Close();
        }
    }
}

void XmlWriter::VariableList(XmlStream& x, ModuleData& m, bool nonModule)
{
    const std::int32_t firmware = m.GetIdentity()->firmwareDate;
    x.Open("VariableList");
    // Couplers and interfaces get 0 variables and 1 threshold register, older modules 1 and 1, and
    // modules from kFirstWithNewVariables on 12 and 4.
    x.Attribute("numSupportedAnalogVariables", nonModule ? 0 : firmware < kFirstWithNewVariables ? 1 : 12);
    x.Attribute("numSupportedThresholdRegisters", !nonModule && firmware >= kFirstWithNewVariables ? 4 : 1);
    VariablesRecord variables;
    // 255 means no source here, so when GetVariables fills nothing in, no analog variable is
    // written.
    std::memset(&variables, 0xFF, sizeof variables);
    m.GetVariables(variables);
    // Checks the range, as the index can come from a regulator or threshold record; one outside 0
    // to 11 gives 255, the same as an unused variable.
    const auto sourceOf = [&variables](int index) { return index >= 0 && index < 12 ? variables.item6[static_cast<std::size_t>(index)] : 255; };
    const auto add = [&x](const char* type, const char* idName, int id, int source) {
        x.Open("Variable");
        x.Attribute("xsi:type", type);
        x.Attribute(idName, id);
        x.Attribute("scaleUnit", XmlScaleUnitName(source));
        x.Attribute("sourceType", source);
        x.Close();
    };
    for (int i = 0; i < 12; ++i)
        if (const int source = sourceOf(i); source != 255)
            add("VariableAnalog", "variableId", i, source);
    RegulatorRecord regulators;
    if (m.GetRegulators(regulators)) {
        for (int r = 0; r < kRegulatorCount; ++r) {
            // A set point of 0xFFFF counts as absent, and the regulator is then left out.
            const RegulatorBlock& block = regulators.regulators[static_cast<std::size_t>(r)];
            // The variable index comes from the module: one outside the variables names none.
            const int source = block.value == 0xFFFF ? 255 : sourceOf(block.byte8);
            if (source != 255)
                add("VariableRegulatorSetPoint", "regulatorId", r, source);
        }
    }
    for (int r = 0; r < 4; ++r) {
        ThresholdRegisterRecord reg{};
        if (!m.GetThresholdRegister(r, reg))
            continue;
        // The register's mode is the index of the variable it watches, and its thresholds take
        // their unit from that variable.
        const int source = sourceOf(reg.mode);
        // Mode 255 gives no thresholds; otherwise there are five with the layout flag set and four
        // without.
        const int count = reg.mode == 255 ? 0 : reg.layout ? 5 : 4;
        for (int d = 0; d < count; ++d) {
            x.Open("Variable");
            x.Attribute("xsi:type", "VariableThreshold");
            x.Attribute("registerId", r);
            x.Attribute("thresholdId", d);
            x.Attribute("scaleUnit", XmlScaleUnitName(source));
            // With the layout flag the source type is written as 254, while the unit still comes
            // from the variable itself.
            x.Attribute("sourceType", reg.layout ? 254 : source);
            x.Close();
        }
        // A register with the layout flag ends the list: if register 0 has it, thresholds 0 to 4
        // are written and registers 1 to 3 are not read.
        if (reg.layout)
            break;
    }
    for (const auto& device : m.devices) {
        const int type = device ? device->type : 0;
        // For values that devices supply themselves: their unit is fixed to the native one and
        // they carry no sourceType.
        const auto native = [&x](const char* xsiType, const char* idName, int id) {
            x.Open("Variable");
            x.Attribute("xsi:type", xsiType);
            x.Attribute(idName, id);
            x.Attribute("scaleUnit", "ScaleUnitNative");
            x.Close();
        };
        // The device type decides how many there are: type 5 has two meters, type 53 two groups of
        // four, types 140 and 141 four inputs each.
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
    x.Close();
}

void XmlWriter::PropertyList(XmlStream& x, ModuleData& m)
{
    // A module whose configuration word is not known shows every option off.
    std::uint32_t word = 0;
    m.GetConfigWord(word);
    x.Open("BeepOn");
    x.Attribute("enabled", (word & 0x20) != 0);
    // The details appear only while beeping is on. A word of 0x21 gives KeyPress true and Errors
    // false, whereas 0x01 gives neither element.
    if (word & 0x20) {
        x.Element("KeyPress", (word & 0x1) != 0);
        x.Element("Errors", (word & 0x2) != 0);
    }
    x.Close();
    x.Open("StatusMessages");
    x.Attribute("enabled", (word & 0x4) != 0);
    if (word & 0x4) {
        x.Element("NotificationMode", (word & 0x8) ? "local" : "global");
        x.Element("NotificationDelay", (word & 0x10) ? "normal" : "immediate");
    }
    x.Close();
    x.Element("SendInternalCommandsToBus", (word & 0x40) != 0);
    PortRecord port;
    m.GetPortConfig(port);
    // The stored flag works the other way round: 0 permits the lock. The transponder flag below is
    // reversed in the same way.
    x.Element("PermitKeyLockTableA", port.flags[2] == 0);
    IPortSettings iport;
    m.GetIPortSettings(iport);
    x.Element("TransponderEnabled", iport.flags[8] == 0);
    // True when the bit is clear, so a word of 0 gives true.
    x.Element("OutputMode200", !(word & kStepModeBit));
}

void XmlWriter::OutputPorts(XmlStream& x, ModuleData& m, bool nonModule)
{
    const ModuleIdentity& identity = *m.GetIdentity();
    OutputRecord outputs;
    m.GetOutputs(outputs);
    PortRecord port;
    m.GetPortConfig(port);
    x.Open("OutputPorts");
    if (outputs.kind == 2) {
        static constexpr CodeName kAutoOff[] = {{0, "no"}, {1, "70s"}, {2, "140s"}};
        // With nullptr as fallback an unknown option writes no attribute at all. The attribute
        // belongs to motor outputs, kind 2.
        if (const char* autoOff = Lookup(kAutoOff, outputs.motorOption, nullptr))
            x.Attribute("autoOff", autoOff);
    }
    static constexpr CodeName kPortsTypes[] = {{0, "OutputPortsDisabled"}, {1, "OutputPortsDefault"}, {2, "OutputPortsMotor"}};
    x.Attribute("xsi:type", Lookup(kPortsTypes, outputs.kind, ""));
    const std::int32_t firmware = identity.firmwareDate;
    // The newest firmware is tested first: ten tables, then five, then the number the module type
    // itself gives. Below, only whether this is 0 matters.
    const int tables = nonModule ? 0 : firmware >= kFirstWithKeyLinks ? 10 : firmware >= kFirstWithFiveKeyTables ? 5 : identity.GetBaseKeyTableCount();
    const bool newer = !nonModule && firmware >= kFirstWithThreeOutputs;
    static constexpr std::uint8_t kStatusBits[] = {0x1, 0x2, 0x10, 0x20};
    // The limit of 4 keeps the index inside kStatusBits.
    const int count = std::min(identity.GetOutputCount(), 4);
    x.Open("StatusCommands");
    for (int i = 0; i < count; ++i) {
        x.Open("Output");
        x.Attribute("id", i + 1);
        // Newer firmware has the status commands of output 2 on key 2 of table D. Older firmware
        // has them on key 8, in table A when the module has key tables and in C when it has none.
        x.Attribute("destTable", newer ? "D" : tables != 0 ? "A" : "C");
        x.Attribute("destKey", newer ? i + 1 : i + 7);
        // The bits are not consecutive: a mask of 0x12 gives true for outputs 2 and 3, as 0x2
        // belongs to the second and 0x10 to the third.
        x.Text((port.mask & kStatusBits[i]) != 0);
        x.Close();
    }
    x.Close();
    for (int i = 0; i < count; ++i) {
        const OutputChannel& channel = outputs.outputs[static_cast<std::size_t>(i)];
        // Kind 1 writes an element for each output, even without a comment. Kind 2 writes one only
        // for an output with a comment, and other kinds write none.
        if (outputs.kind == 1) {
            x.Open("Output");
            x.Attribute("id", i + 1);
            static constexpr CodeName kModes[] = {{0, "dimmer"}, {1, "PPC"}, {2, "switch 1%"}, {3, "switch"}};
            x.Attribute("mode", Lookup(kModes, channel.mode, "unknown"));
            const std::uint8_t type = identity.hardwareType;
            x.Attribute("extra", (type == 8 || type == 14 || type == 21 || type == 22 || type == 24) ? "0-10V" : "disabled");
            static constexpr CodeName kCurves[] = {{0, "1"}, {1, "linear"}, {2, "LED"}, {3, "halogen"}};
            x.Attribute("charTable", Lookup(kCurves, channel.curve, "unknown"));
            x.Text(Comment(m, 1, i));
            x.Close();
        } else if (outputs.kind == 2) {
            const std::string text = Comment(m, 1, i);
            if (!text.empty()) {
                x.Open("OutputPortComment");
                x.Attribute("id", i + 1);
                x.Text(text);
                x.Close();
            }
        }
    }
    x.Close();
}

void XmlWriter::TPort(XmlStream& x, const PortRecord& config)
{
    const char* type = Lookup(kTPortTypes, config.portType, "TPortUnknown");
    x.Open("TPort");
    x.Attribute("xsi:type", type);
    // Types 38 and 46 and unknown ones get no LongDetection.
    if (config.portType != 38 && config.portType != 46 && std::strcmp(type, "TPortUnknown") != 0) {
        const std::uint32_t longPress = config.modeBits;
        // Values other than 64, 128 and 192 are written as immediate, 0 among them.
        x.Element("LongDetection",
                  longPress == 64 ? "short" : longPress == 128 ? "medium" : longPress == 192 ? "long" : "immediate");
    }
    x.Close();
}

void XmlWriter::IPort(XmlStream& x, ModuleData& m)
{
    IPortSettings settings;
    m.GetIPortSettings(settings);
    x.Open("IPort");
    // The mode selects the element's type, and the options are read only where that type has a
    // meaning for them. A mode without a case is written as IPortUnknown.
    switch (settings.mode) {
    case 2:
        x.Attribute("xsi:type", "IPortIRRemoteControl");
        x.Element("LargeRemoteControls", settings.options[0] != 0);
        x.Element("UseAccessCodes", settings.options[2] != 0);
        x.Element("DestTables", settings.options[1] ? "B/C" : "A/B");
        break;
    case 3: x.Attribute("xsi:type", "IPortIRAccessControl"); break;
    case 5:
        x.Attribute("xsi:type", "IPortImpulseCounter");
        x.Element("ImpulseCount", settings.options[4] ? "50" : "1");
        break;
    case 15: x.Attribute("xsi:type", "IPortNoSensor"); break;
    default: x.Attribute("xsi:type", "IPortUnknown"); break;
    }
    x.Close();
}

void XmlWriter::PPort(XmlStream& x, ModuleData& m)
{
    PPortRecord p;
    const auto relayStatus = [&x, &p] {
        x.Open("RelayStatusCommands");
        x.Element("Relay1-4", p.shutterMode1To4 != 0);
        x.Element("Relay5-8", p.shutterMode5To8 != 0);
        x.Close();
    };
    x.Open("PPort");
    // Must be tested first: the branches below rely on the record having been filled in.
    if (!m.GetPPortConfig(p)) {
        x.Attribute("xsi:type", "PPortNoRelays");
    } else if (!p.sensorPart && !p.relayPart) {
        x.Attribute("xsi:type", "PPortVirtualRelays");
        relayStatus();
    } else {
        x.Attribute("xsi:type", "PPortHwRelays");
        x.Attribute("enabled", p.relayPart != 0);
        relayStatus();
        if (p.relayPart) {
            x.Open("ShutterControl");
            x.Element("ShutterOn1-4", p.shutterMode1To4 != 0);
            x.Element("ShutterOn5-8", p.shutterMode5To8 != 0);
            // The delay is stored as a code: 0 gives 1100, 1 gives 500, 2 gives 300 and the rest
            // 100.
            x.Element("ShutterSwitchDelay", p.switchDelay == 0 ? 1100 : p.switchDelay == 1 ? 500 : p.switchDelay == 2 ? 300 : 100);
            x.Element("UseTimeLimit14s", p.timeLimit != 0);
            x.Close();
            x.Element("MotorPositioning", p.motorPositioning != 0);
        }
    }
    x.Close();
}

// A table appears only with at least one valid key, so its keys are read before it is opened.
void XmlWriter::DestTables(XmlStream& x, ModuleData& m)
{
    // Capped at kKeyTableMax, whatever number the identity reports.
    const int tables = std::min(m.GetIdentity()->GetKeyTableCount(), kKeyTableMax);
    std::array<KeyEntry, kKeysPerTable> entries;
    std::array<bool, kKeysPerTable> valid{};
    for (int t = 0; t < tables; ++t) {
        // Tables 4 to 6, which would be E, F and G, are not written, so H follows directly on D.
        if (t >= 4 && t <= 6)
            continue;
        bool any = false;
        for (int k = 0; k < kKeysPerTable; ++k) {
            const auto key = static_cast<std::size_t>(k);
            // Both arrays are reused for each table. An entry may still hold a key of an earlier
            // table, so it may be used only where `valid` is set in this round.
            valid[key] = m.GetKeyCommand(t, k, 0, entries[key]) && entries[key].valid;
            any = any || valid[key];
        }
        if (!any)
            continue;
        x.Open("Table");
        // The index becomes a letter: table 0 is A and 7 is H. The zero byte makes it a C string.
        const char id[] = {static_cast<char>('A' + t), '\0'};
        x.Attribute("id", id);
        for (int k = 0; k < kKeysPerTable; ++k)
            if (valid[static_cast<std::size_t>(k)])
                KeyElement(x, m, t, k, entries[static_cast<std::size_t>(k)]);
        x.Close();
    }
}

void XmlWriter::KeyElement(XmlStream& x, ModuleData& m, int table, int key, const KeyEntry& entry)
{
    x.Open("Key");
    x.Attribute("id", key + 1);
    // Kind 13 is the comment of the key, kind 14 further down that of its function. Both
    // attributes are left out when empty.
    if (const std::string text = Comment(m, 13, table, key); !text.empty())
        x.Attribute("comment", text);
    x.Open("Fnct");
    x.Attribute("id", 1);
    x.Attribute("destSeg", entry.targetSegment);
    x.Attribute("destType", entry.groupFlag ? "group" : "module");
    x.Attribute("destId", entry.target);
    const std::string fnctComment = Comment(m, 14, table, key, 0);
    if (!fnctComment.empty())
        x.Attribute("comment", fnctComment);
    // Target 0 means the module itself and is replaced for the lookup only; destId above keeps the
    // stored 0.
    const int destId = entry.target == 0 ? static_cast<int>(m.moduleId) : entry.target;
    ModuleData* target = model_.GetModuleUnlocked(entry.targetSegment, destId);
    // A group has no single target module whose type could guide the decoding, so null is passed
    // for it.
    const DecodeContext context = GetDecodeContextByModule(&m, entry.groupFlag ? nullptr : target);
    static constexpr const char* kCommandTypes[] = {"hit", "make", "break"};
    // The names follow the order of entry.commands. Each command repeats the function's comment.
    for (int c = 0; c < 3; ++c) {
        x.Open("Command");
        x.Attribute("type", kCommandTypes[c]);
        if (!fnctComment.empty())
            x.Attribute("comment", fnctComment);
        const KeyCommand& cmd = entry.commands[static_cast<std::size_t>(c)];
        const std::array<std::uint8_t, 3> record{cmd.code, cmd.param1, cmd.param2};
        // Zeroed, so the text is a valid empty string even if the decoder writes nothing.
        std::array<char, kExportCommandTextBytes> text{};
        DecodeCommandRecordText(text.data(), text.size(), record, entry.groupFlag != 0, context, false);
        x.Text(text.data());
        x.Close();
    }
    // Closes Fnct; the next line closes Key.
    x.Close();
    x.Close();
}

void XmlWriter::GroupList(XmlStream& x, int segment)
{
    const SegmentData* seg = model_.GetSegmentUnlocked(segment);
    // Group names are stored as comments in the segment's coupler, so without one each Name stays
    // empty.
    ModuleData* coupler = seg ? seg->Module(seg->couplerId) : nullptr;
    x.Open("GroupList");
    for (const auto& [group, members] : GetSegmentGroupMapUnlocked(model_, segment)) {
        x.Open("Group");
        x.Attribute("groupId", group);
        std::string name;
        if (coupler)
            coupler->GetCommentById(253, static_cast<std::uint8_t>(group), name);
        x.Element("Name", name);
        x.Open("MemberList");
        for (int id : members) {
            x.Open("Member");
            x.Attribute("moduleId", id);
            x.Close();
        }
        x.Close();
        x.Close();
    }
    x.Close();
}

// Bytes into the durable file's buffered stream; a failed write is remembered.
class XmlFileOut {
public:
    explicit XmlFileOut(std::FILE* file) : file_(file) {}
    void Write(std::string_view text)
    {
        // Once set, the mark is never cleared, so one check at the end covers the whole file.
        // ExportXml passes it on to Commit.
        if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
            failed = true;
    }

    bool failed = false;

private:
    std::FILE* file_;
};

// The declaration, the comment, the project's opening tag and its header.
void WriteXmlHead(XmlFileOut& out, const std::string& path, const std::string& generator)
{
    // Leaves Project open: ExportXml writes its closing tag after the segments.
    std::string text = fmt::format("<?xml version=\"1.0\"?>\n<!--\nKIV XML Project\nCompatible with KIV XML-Schema {}.{}\n-->\n",
                                   kSchemaMajor, kSchemaMinor);
    text += "<Project xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:noNamespaceSchemaLocation=\"kivschemaVEKPlus.xsd\">\n";
    XmlStream x(text, 1);
    x.Open("Header");
    x.Open("Version");
    x.Attribute("major", kSchemaMajor);
    x.Attribute("minor", kSchemaMinor);
    x.Close();
    x.Element("Generator", generator);
    x.Element("Source", path);
    x.Close();
    out.Write(text);
}

// The ids of the segments there are now; their modules make the progress's total.
std::vector<int> XmlSegmentIds(AllModuleData& model, JobProgress* progress)
{
    // The ids are a snapshot, since the mutex is released on return. A segment may be gone when
    // its turn comes, and WriteXmlSegment checks for that.
    std::vector<int> ids;
    long modules = 0;
    auto lock = model.Lock();
    for (const auto& seg : model.SegmentsUnlocked()) {
        if (!seg)
            continue;
        ids.push_back(static_cast<int>(seg->id));
        for (int m = kFirstModuleId; m <= kLastModuleId; ++m)
            modules += seg->Module(m) != nullptr ? 1 : 0;
    }
    if (progress != nullptr)
        progress->total.store(modules);
    return ids;
}

// One segment's text: its couplers, its modules and its lists of components and groups are
// written apart while the model mutex is held, then put together without it. The buffers keep
// their room from one segment to the next.
struct XmlSegmentTexts {
    std::string segment;
    std::string couplers;
    std::string modules;
    std::string lists;
};

// These are nesting levels: Segment stands inside Project and SegmentList, so at 2, its lists at
// 3, and a module inside its list at 4. They must match where the separately written texts are put
// in.
constexpr int kXmlSegmentDepth = 2;
constexpr int kXmlListDepth = 3;
constexpr int kXmlModuleDepth = 4;
constexpr std::size_t kXmlFirstModuleRoom = 16 * 1024;

// Room for a module's text twice the largest so far, made before the mutex is taken: a buffer
// that grew under it would copy the segment's text so far, and fault in its fresh pages, while
// the bus threads wait. The new room is written once here, so its pages are there.
void KeepRoomForModule(std::string& text, std::size_t largestModule)
{
    const std::size_t size = text.size();
    // With 10000 bytes of text and a largest module of 3000 the minimum room of 16384 counts,
    // which gives 10000 + 32768 = 42768.
    const std::size_t needed = size + 2 * std::max(largestModule, kXmlFirstModuleRoom);
    if (text.capacity() >= needed)
        return;
    // At least doubles the capacity, so that the text is seldom copied. Shrinking back in the next
    // line restores the length and keeps the room.
    text.resize(std::max(needed, 2 * text.capacity()));
    text.resize(size);
}

// One segment's element, the model mutex held for one module at a time, so the bus threads wait
// no longer than one module takes. False when the segment went meanwhile or the job was cancelled.
bool WriteXmlSegment(AllModuleData& model, int id, XmlSegmentTexts& texts, JobProgress* progress)
{
    XmlWriter writer(model);
    texts.segment.clear();
    texts.couplers.clear();
    texts.modules.clear();
    texts.lists.clear();
    XmlStream couplers(texts.couplers, kXmlModuleDepth);
    XmlStream modules(texts.modules, kXmlModuleDepth);
    int segmentId = 0;
    {
        auto lock = model.Lock();
        const SegmentData* seg = model.GetSegmentUnlocked(id);
        if (seg == nullptr)
            return false;
        // A segment whose coupler id is the placeholder is written as segment 0, though it is
        // still looked up by its real id.
        segmentId = seg->couplerId == kPlaceholderId ? 0 : id;
    }
    bool anyModule = false;
    std::size_t largestModule = 0;
    for (int m = kFirstModuleId; m <= kLastModuleId; ++m) {
        if (progress != nullptr && progress->cancelled.load())
            return false;
        // Which of the two buffers the next module needs is known only under the mutex, so both
        // are prepared.
        KeepRoomForModule(texts.couplers, largestModule);
        KeepRoomForModule(texts.modules, largestModule);
        auto lock = model.Lock();
        // Looked up again for each module: the mutex was free in between, so an earlier pointer
        // may no longer be valid.
        const SegmentData* seg = model.GetSegmentUnlocked(id);
        if (seg == nullptr)
            return false;
        if (ModuleData* module = seg->Module(m)) {
            const bool coupler = IsSegmentCouplerType(module->GetIdentity()->GetEffectiveHardwareType());
            // The module goes into one of two buffers, so the growth of their sum is its size
            // whichever it was.
            const std::size_t before = texts.couplers.size() + texts.modules.size();
            writer.Module(coupler ? couplers : modules, *module, m);
            largestModule = std::max(largestModule, texts.couplers.size() + texts.modules.size() - before);
            anyModule = true;
            if (progress != nullptr)
                progress->done.fetch_add(1);
        }
    }
    // A segment without modules gets neither the component list nor the group list, but still its
    // two empty module lists.
    if (anyModule) {
        XmlStream lists(texts.lists, kXmlListDepth);
        auto lock = model.Lock();
        const SegmentData* seg = model.GetSegmentUnlocked(id);
        if (seg == nullptr)
            return false;
        lists.Open("UnprogComponentList");
        for (const UnprogComponent& component : seg->components) {
            ModuleIdentity identity;
            identity.Decode(component.Answer());
            lists.Open("UnprogComponent");
            lists.Attribute("typeText", GetModuleTypeName(identity.GetEffectiveHardwareType(), true));
            XmlWriter::Identity(lists, identity, true);
            lists.Close();
        }
        lists.Close();
        writer.GroupList(lists, id);
    }
    // From here on only the finished texts are used, so no lock is needed.
    XmlStream x(texts.segment, kXmlSegmentDepth);
    x.Open("Segment");
    x.Attribute("segmentId", segmentId);
    x.Open("CouplerList");
    x.Children(texts.couplers);
    x.Close();
    x.Open("ModuleList");
    x.Children(texts.modules);
    x.Close();
    x.Children(texts.lists);
    x.Close();
    return true;
}

// The segments one by one: each is written into text and that into the file before the next,
// so the export holds one segment in memory, never the whole document.
bool WriteXmlSegments(AllModuleData& model, XmlFileOut& out, JobProgress* progress)
{
    const std::vector<int> ids = XmlSegmentIds(model, progress);
    XmlSegmentTexts texts;
    bool opened = false;
    for (const int id : ids) {
        // False has two meanings: after a cancel the export stops, while a segment that has
        // disappeared is skipped and the others go on.
        if (!WriteXmlSegment(model, id, texts, progress)) {
            if (progress != nullptr && progress->cancelled.load())
                return false;
            continue;
        }
        // The list is opened with the first segment actually written. If none is, the last write
        // puts an empty SegmentList in its place.
        out.Write(opened ? "" : "\t<SegmentList>\n");
        opened = true;
        out.Write(texts.segment);
    }
    out.Write(opened ? "\t</SegmentList>\n" : "\t<SegmentList />\n");
    return true;
}

}  // namespace

bool ExportXml(AllModuleData& model, const std::string& path, int ignored, const std::string& generator,
               JobProgress* progress)
{
    (void)ignored;
    DurableFile file(path);
    if (file.File() == nullptr) {
        FILE_LOG->warn("ExportXml {} failed: {}", path, std::strerror(file.Error()));
        // Set after logging, which may change errno, so the caller finds the reason for the
        // failure there.
        errno = file.Error();
        return false;
    }
    XmlFileOut out(file.File());
    WriteXmlHead(out, path, generator);
    const bool complete = WriteXmlSegments(model, out, progress);
    out.Write("</Project>\n");
    // After a cancel the text is given up with Commit(false), without a log line.
    if (!complete)
        return file.Commit(false);
    // A write error remembered along the way keeps the file from being committed, and Commit
    // itself can still fail.
    if (!file.Commit(!out.failed)) {
        FILE_LOG->warn("ExportXml {} failed: {}", path, std::strerror(file.Error()));
        errno = file.Error();
        return false;
    }
    return true;
}
