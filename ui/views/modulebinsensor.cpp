// modulebinsensor.cpp — the binary-sensor view (kind 11): input comments, feeding devices and the G8F/G8C sampling time.
#include "ui/views/modulebinsensor.h"

#include "common/languagetext.h"
#include "common/textnumbers.h"
#include "database/allmoduledata.h"
#include "database/comments/commentlines.h"
#include "database/modellivevalues.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "ui/viewframe/viewstore.h"
#include "telegramtexts/nametables.h"
#include "ui/kit/callbackindex.h"
#include "ui/views/viewelementcomment.h"
#include "ui/views/viewmodule.h"
#include "ui/viewframe/viewrowcallback.h"
#include "ui/views/viewstexts.h"

namespace {

constexpr int kBinSensorIPortSlots = 5;
constexpr std::uint8_t kBinSensorZdqType = 31;
constexpr std::size_t kBinSensorFirstZdqInput = 5;   // inputs 6 to 8
constexpr std::size_t kBinSensorLabelBytes = 39;
constexpr const char* kBinSensorZdqName = "KIV-ZDQ";
constexpr const char* kBinSensorG8Name = "KIV-G8F//-G8C";
constexpr const char* kBinSensorMore = ", ...";

// One more device on an input: a label names two devices at most and then ends in ", ...".
void AddDeviceName(std::string& label, const std::string& name)
{
    // The finished label has to be recognised first, because it contains commas too and would
    // otherwise get the ending again. Adding A, B, C and D in turn gives "A", "A, B", "A, B, ..."
    // and then no further change; a comma already in the label is what tells that two names are in
    // it.
    if (label.find(kBinSensorMore) != std::string::npos)
        return;
    if (label.find(',') != std::string::npos) {
        label += kBinSensorMore;
        return;
    }
    if (!label.empty())
        label += ", ";
    label += name;
}

}  // namespace

ModuleBinSensor::ModuleBinSensor() : PoolGroup(0, 4, 500, 300)
{
    kind = kBinarySensorViewKind;
    title = LangText(Text::kBinaryInputs);
    const int left = x();
    const int top = y();
    sampling = new KIVChoice(left + 20, top + 16, 80, 18);
    sampling->copy_label(LangText(Text::kDebounceTime).c_str());
    sampling->align(FL_ALIGN_RIGHT);
    sampling->add("20 ms");
    sampling->add("500 ms");
    sampling->callback(PoolGroupChangedCallback, sampling);
    // Hidden until DeviceLabels finds a device that has a sampling time.
    sampling->hide();
    for (int i = 0; i < kBinarySensorInputs; ++i) {
        // Rows are 32 pixels apart, so the eighth starts at 48 + 32 * 7 = 272 and ends at 290,
        // inside the group's height of 300.
        const int rowY = top + 48 + 32 * i;
        auto* comment = new KIVOutput(left + 30, rowY, 150, 18, left + 20, 10, std::to_string(i + 1).c_str());
        // The click data is the zero-based input, while the label beside the field counts from 1.
        comment->SetClickCallback(ViewRowCallback<ModuleBinSensor, &ModuleBinSensor::EditComment>, IndexAsData(i));
        comment->color(FL_WHITE);
        comments[static_cast<std::size_t>(i)] = comment;
        auto* device = new KIVLabel(left + 190, rowY, 300, 18, nullptr);
        device->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
        devices[static_cast<std::size_t>(i)] = device;
    }
    end();
    // Only a G8F/G8C device has a sampling time; other modules keep the byte they hold.
    FieldBindings<PPortRecord> samplingField;
    BindChoiceIndex(samplingField, sampling, [](auto& record) -> auto& { return record.sensorOption; }, -1);
    // The condition is evaluated when the binding is used, not here. It asks for the choice's own
    // visible flag, so Load has to settle that flag before it loads the fields, and a save follows
    // what the last Load decided.
    fields_.BindWhile([this](const PPortRecord&) { return sampling->visible() != 0; }, samplingField);
}

// The cases are tried in order and the first that fits decides: the module's own type, then no
// sensor configured, then the G8F/G8C kind, then the devices on the I-Port slots. Apart from
// building the labels it may show the sampling choice, but it does not hide it.
std::array<std::string, kBinarySensorInputs> ModuleBinSensor::DeviceLabels(const PPortRecord& record)
{
    std::array<std::string, kBinarySensorInputs> labels;
    const ModuleIdentity identity = ViewModuleIdentity(*this);
    // This module type names its inputs whatever the record holds, so it is tested before
    // sensorPart. Indexes 5 to 7 get the name and the first five labels stay empty.
    if (identity.hardwareType == kBinSensorZdqType) {
        for (std::size_t i = kBinSensorFirstZdqInput; i < labels.size(); ++i)
            labels[i] = kBinSensorZdqName;
        return labels;
    }
    if (record.sensorPart == 0)
        return labels;
    if (record.sensorKind == 1) {
        labels.fill(kBinSensorG8Name);
        sampling->show();
        return labels;
    }
    if (!identity.SupportsIPort())
        return labels;
    // A device may feed several inputs and an input may have several devices, so the names are
    // collected input by input over all slots.
    for (int slot = 0; slot < kBinSensorIPortSlots; ++slot) {
        // Reset for every slot, so bits of the previous slot cannot carry over.
        std::uint8_t mask = 0;
        const int type = GetIPortDeviceAddressMask(LiveModel(), segment, module, slot, mask);
        // Bit k of the mask stands for input k + 1: a mask of 5 (binary 101) adds the device's
        // name to inputs 1 and 3.
        for (std::size_t k = 0; k < labels.size(); ++k)
            if (mask >> k & 1)
                AddDeviceName(labels[k], GetPeripheryName(type, 0));
    }
    return labels;
}

void ModuleBinSensor::Load(int newSegment, int newModule, int newSubIndex, int mode)
{
    BeginFunctionViewLoad(*this, newSegment, newModule, newSubIndex, mode, Text::kBinaryInputs);
    AllModuleData& model = LiveModel();
    // The record is read from the source the mode selects, while DeviceLabels takes the module
    // type and the I-Port devices from the view's own module.
    const ViewModuleAddress source = ViewLoadSource(segment, module, mode);
    PPortRecord record;
    GetPPortConfig(model, source.segment, source.module, record);
    // Hidden before DeviceLabels runs, since that can only show the choice; otherwise it would
    // stay visible from a module loaded earlier.
    sampling->hide();
    std::array<std::string, kBinarySensorInputs> labels = DeviceLabels(record);
    for (int i = 0; i < kBinarySensorInputs; ++i) {
        std::string& label = labels[static_cast<std::size_t>(i)];
        // Limits the label to 39 bytes, counted in bytes and not in characters.
        if (label.size() > kBinSensorLabelBytes)
            label.resize(kBinSensorLabelBytes);
        devices[static_cast<std::size_t>(i)]->copy_label(label.c_str());
        ShowComment(i, mode);
    }
    // Must come after DeviceLabels, because the sampling binding takes part only while the choice
    // is visible.
    fields_.Load(record);
    if (mode == kViewLoadOwn)
        SetChanged(false);
    redraw();
}

void ModuleBinSensor::ShowComment(int input, int mode)
{
    ShowCommentOrHint(*comments[static_cast<std::size_t>(input)],
                      LoadViewElementComment(*this, CommentKind::kBinarySensor, input, 0, mode));
}

void ModuleBinSensor::EditComment(int input)
{
    // After an accepted edit the comment is read again in mode 0, the module's own, so the field
    // shows what the model now holds.
    if (EditViewElementComment(*this, CommentKind::kBinarySensor, input, 0))
        ShowComment(input, 0);
}

void ModuleBinSensor::SaveContent(bool toClipboard)
{
    PPortRecord record;
    // Starts from the stored record, so that everything the view has no field for, and the
    // sampling byte while its choice is hidden, goes back unchanged.
    GetPPortConfig(LiveModel(), segment, module, record);
    fields_.Store(record);
    ViewStore store(*this, toClipboard);
    store.Put(record, GetPPortConfig, SetPPortConfig);
    // Without a configured sensor part an empty text is stored for each of the eight inputs,
    // whatever the fields show.
    for (int i = 0; i < kBinarySensorInputs; ++i)
        store.Comment(CommentKind::kBinarySensor, i, 0,
                      record.sensorPart != 0 ? ShownComment(*comments[static_cast<std::size_t>(i)]) : std::string());
    store.Finish();
}

PoolGroup* MakeModuleBinSensor() { return new ModuleBinSensor(); }
