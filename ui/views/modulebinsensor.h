// modulebinsensor.h — the binary-sensor view: the eight binary inputs of a module, their comments and the devices that feed them.
#pragma once

#include <array>
#include <string>

#include "database/moduleareas.h"
#include "ui/viewframe/fieldbindings.h"
#include "ui/viewframe/poolgroup.h"

class KIVChoice;
class KIVLabel;
class KIVOutput;

inline constexpr int kBinarySensorInputs = 8;

class ModuleBinSensor : public PoolGroup {
public:
    ModuleBinSensor();

    // Modes 2 and 4 end marked changed; comments follow the mode at once (with undo).
    void Load(int segment, int module, int subIndex, int mode) override;
    void SaveContent(bool toClipboard) override;

    void EditComment(int input);
    void ShowComment(int input, int mode);

    // Shown only while a G8F/G8C binary-sensor device is connected to the P-Port.
    KIVChoice* sampling = nullptr;
    std::array<KIVOutput*, kBinarySensorInputs> comments{};
    std::array<KIVLabel*, kBinarySensorInputs> devices{};

private:
    // The names of the devices that feed each input as the configuration says; shows the
    // sampling choice when a G8F/G8C device is connected.
    std::array<std::string, kBinarySensorInputs> DeviceLabels(const PPortRecord& record);

    FieldBindings<PPortRecord> fields_;
};

PoolGroup* MakeModuleBinSensor();
