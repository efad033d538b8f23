// variablesources.cpp — the source pick list of the variables view: the codes and the devices they need.
#include "ui/views/variablesources.h"


#include "database/allmoduledata.h"
#include "database/modellivevalues.h"
#include "database/access/parameteraccess.h"

namespace {

// A run of codes and what must be present for it while connected: any of the I-Port device
// types, or any of the first bytes of the port configuration. Both empty: always offered.
struct SourceCodeRun {
    // Appended to the pick list in this order, so the order of the runs and of their codes is the
    // order the user sees.
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> devices;
    std::vector<std::uint8_t> portBytes;
};

// One match is enough: codes 116 and 88 are offered when device 88 or 123 is present, and code 120
// when device 120 is present or the port byte is 38.
const std::vector<SourceCodeRun>& SourceCodeRuns()
{
    // Built on the first call and kept, so returning a reference is valid for the rest of the
    // program.
    static const std::vector<SourceCodeRun> runs{
        {{255}, {}, {}},
        {{0, 1, 2, 3, 4}, {}, {}},
        {{16, 17, 18, 24, 25, 32, 33, 39}, {}, {}},
        {{112}, {112}, {}},
        {{113}, {113}, {}},
        {{114}, {114}, {}},
        {{13}, {}, {193, 196, 197, 198}},
        {{66}, {66}, {}},
        {{67}, {67}, {}},
        {{68}, {68}, {}},
        {{69}, {69}, {}},
        {{116, 88}, {88, 123}, {}},
        {{144, 145}, {144, 123}, {}},
        {{117, 89}, {89, 124}, {}},
        {{146, 147}, {146, 123}, {}},
        {{118, 90}, {90, 125}, {}},
        {{148, 149}, {148}, {}},
        {{119, 91}, {91, 126}, {}},
        {{150, 151}, {150}, {}},
        {{152}, {64, 76}, {}},
        {{153}, {31}, {}},
        {{96, 97}, {100}, {}},
        {{98, 99}, {101}, {}},
        {{50, 51, 52, 53, 54}, {54}, {}},
        {{56, 57, 58, 59}, {56}, {}},
        {{104, 105, 106, 107, 108, 109, 110}, {104}, {}},
        {{120}, {120}, {38}},
        {{121}, {122}, {}},
        {{122}, {122}, {}},
        {{116, 122, 144, 145}, {97}, {}},
        {{128}, {140}, {}},
        {{129}, {141}, {}},
        {{132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143}, {}, {}},
        {{224, 225, 226, 227, 228, 229, 230, 231, 232, 233}, {5}, {}},
    };
    return runs;
}

bool HasIPortDevice(int segment, int module, std::uint8_t type)
{
    AllModuleData& model = LiveModel();
    // The lookup expects the model lock to be held already. It is taken anew for each device type;
    // a negative slot means the type was not found.
    auto lock = model.Lock();
    return FindIPortDeviceSlotUnlocked(model, segment, module, type) >= 0;
}

bool RunOffered(const SourceCodeRun& run, int segment, int module, std::uint8_t portByte)
{
    if (run.devices.empty() && run.portBytes.empty())
        return true;
    for (const std::uint8_t device : run.devices)
        if (HasIPortDevice(segment, module, device))
            return true;
    for (const std::uint8_t port : run.portBytes)
        if (port == portByte)
            return true;
    return false;
}

}  // namespace

std::vector<std::uint8_t> VariableSourceCodes(int segment, int module, bool connected)
{
    PortRecord port;
    // If the port configuration cannot be read the byte is 0, which no run lists, so runs that
    // depend on it alone are left out.
    const std::uint8_t portByte = GetPortConfig(LiveModel(), segment, module, port) ? port.portType : 0;
    std::vector<std::uint8_t> codes;
    // With a connection but no matching device or port byte, the four runs without conditions
    // remain: 1 + 5 + 8 + 12 = 26 codes.
    for (const SourceCodeRun& run : SourceCodeRuns())
        if (!connected || RunOffered(run, segment, module, portByte))
            codes.insert(codes.end(), run.codes.begin(), run.codes.end());
    // Repeated codes are not merged: with devices 88 and 97 both present, 116 appears twice.
    return codes;
}
