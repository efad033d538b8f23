// iportactions.cpp — the module menu's I-Port actions: read and write every device of a module, fetch its device list anew.
#include "ui/projecttree/iportactions.h"

#include <algorithm>
#include <array>
#include <optional>

#include "buscommunication/commandgenerator.h"
#include "common/logging.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modelcomponents.h"
#include "database/modellivevalues.h"
#include "database/moduledata.h"
#include "kivelements/modelqueries.h"
#include "protocol/sendrequestkind.h"
#include "telegramtexts/moduleidentity.h"
#include "ui/projecttree/moduleactions.h"

namespace {

constexpr int kDeviceListProgModeReason = 12;

// Every block of every flash device is marked edited, so the next transfer writes whole images.
void MarkIPortImagesForWrite(AllModuleData& model, int segment, int module)
{
    const auto lock = model.Lock();
    ModuleData* record = model.GetModuleUnlocked(segment, module);
    if (record == nullptr)
        return;
    for (const auto& slot : record->devices)
        if (auto* flash = dynamic_cast<IPortFlashDeviceData*>(slot.get()))
            for (int block = 0; block < flash->GetBlockCount(); ++block)
                flash->MarkBlockChanged(block);
}

}  // namespace

bool ModuleHasIPortDevices(AllModuleData& model, int segment, int module)
{
    const auto lock = model.Lock();
    const ModuleData* record = model.GetModuleUnlocked(segment, module);
    return record != nullptr && std::any_of(record->devices.begin(), record->devices.end(), [](const auto& device) {
               return device != nullptr && (device->state & DeviceState::kInUse) != 0;
           });
}

bool ModuleSyncsIPortList(int hardwareType, int firmwareDate)
{
    return !IsTypeWithoutIPort(hardwareType) && firmwareDate >= kFirstWithIPort;
}

void cb_iPortRead(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_iPortRead");
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    StartIPortRead(LiveModel(), action.segment, action.module);
}

void cb_iPortWrite(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_iPortWrite");
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    MarkIPortImagesForWrite(LiveModel(), action.segment, action.module);
    SendRequestMailbox.Push({SendRequestKind::SendData,
                             static_cast<std::uint8_t>(action.segment), static_cast<std::uint8_t>(action.module), 0, 0});
}

void cb_iPortSync(Fl_Widget*, void* data)
{
    FILE_LOG->info("cb_iPortSync");
    if (!QueryConnected())
        return;
    const ModuleAction action = ReadModuleAction(data);
    const std::optional<ModuleIdentity> identity = GetModuleIdentity(LiveModel(), action.segment, action.module);
    if (identity.has_value() && ModuleSyncsIPortList(identity->hardwareType, identity->firmwareDate))
        SendEnterProgMode(action.segment, action.module, kDeviceListProgModeReason, false);
}
