// modelbuslink.h — the bus work the model's read steps start once the model lock is released.
#pragma once

// Called without the model mutex held; an implementation may wait on the request queue.
class ModelBusLink {
public:
    virtual ~ModelBusLink() = default;
    // Asks the module for its I-Port device list and reads the devices.
    virtual void ReadIPortDevices(int segment, int module) = 0;
    // Asks a module that key tables address for its identity.
    virtual void SendIdentityRequest(int segment, int module) = 0;
    // Logs the module in before its devices are read anew; without a bus nothing is sent.
    virtual void SendEnterProgMode(int segment, int module) { (void)segment, (void)module; }
};

// The bus layer installs its link; nullptr restores the default, which sends identity requests
// itself and only logs a device read.
void SetModelBusLink(ModelBusLink* link);
bool ModelBusLinkInstalled();
ModelBusLink& ModelBus();
