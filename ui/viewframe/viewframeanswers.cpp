// viewframeanswers.cpp — element comments, I-Port key masks and tree selection for the view frame.
#include "ui/viewframe/viewframeanswers.h"

#include "database/allmoduledata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/comments/commentaccess.h"
#include "ui/services/mainwindowdoors.h"

namespace {

bool GetComment(int segment, int module, std::uint8_t id, std::uint8_t second, std::string& utf8)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    const ModuleData* data = model.GetModuleUnlocked(segment, module);
    return data != nullptr && data->GetCommentById(id, second, utf8);
}

void SetComment(int segment, int module, std::uint8_t id, std::uint8_t second, const std::string& utf8)
{
    SetCommentById(LiveModel(), segment, module, id, second, utf8);
}

std::uint16_t IPortKeyMask(int segment, int module)
{
    AllModuleData& model = LiveModel();
    auto lock = model.Lock();
    ModuleData* data = model.GetModuleUnlocked(segment, module);
    if (data == nullptr)
        return 0;
    std::uint32_t mask = 0;
    for (const auto& device : data->devices)
        if (auto* flash = dynamic_cast<IPortFlashDeviceData*>(device.get()))
            mask |= flash->GetKeyMask();
    return static_cast<std::uint16_t>(mask);
}

void SelectModule(int segment, int module)
{
    if (MainWindowDoors* main = MainDoors())
        main->SelectTreeModule(segment, module);
}

}  // namespace

ViewFrameHooks MainViewFrameHooks()
{
    return {GetComment, SetComment, IPortKeyMask, SelectModule};
}
