// simulatedmodules.h — bus modules in the test process that answer read requests from an item table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "protocol/telegram.h"
#include "tests/sim/iportdevicesim.h"

// One module as the bus sees it. Item data are the 14 bytes from telegram byte 6 on, as the
// project stores them; the module fills byte 6 (the answer code) and byte 7 (the index asked
// for) itself, so a table only needs the bytes from 8 on to be meaningful.
struct SimulatedModule {
    std::uint8_t segmentByte = 0;   // 0: the program's own segment
    std::uint8_t id = 20;
    std::array<std::uint8_t, 6> serial{0x21, 0x03, 0x0F, 0x44, 0x55, 0x66};
    std::int32_t firmware = 0x150901;   // 0xYYMMDD, year 1990 + YY
    std::uint8_t hardwareType = 20;
    bool oneKeyTable = false;           // answers key requests with table code FD
    bool silent = false;                // answers nothing at all
    // A segment coupler answers the segment broadcast with the id of the segment it couples;
    // 0 for every other module.
    std::uint8_t couplesSegment = 0;
    std::map<int, std::array<std::uint8_t, 14>> items;   // item index -> data; missing items read as 0xFF
    // Items the program wrote: they answer with what was written, byte 1 included.
    std::set<int> written;
    // A faulty module: items whose parameter answers carry this index instead of the one asked for.
    std::map<int, std::uint8_t> wrongIndex;
    // A faulty module: items it answers with a telegram of this length (8, 12 or 20) instead of
    // their own, cut short or padded with what the item holds.
    std::map<int, int> answerLength;
    // What the module last answered for an item: the telegram's bytes from byte 6 on.
    std::map<int, std::vector<std::uint8_t>> answered;
    // Status answers (command 0x6E, codes 122-127, and the I-Port device list, code 120) and
    // statistics blocks (command 0x12), by the request's bytes 6 and 7 (byte6 * 256 + byte7): the
    // answer's bytes from byte 7 on. A request without an entry is answered with its byte 7 and
    // zeros, the device list with its byte 7 and the module's I-Port devices.
    std::map<int, std::array<std::uint8_t, 13>> statusValues;
    // The device types on the module's I-Port, as its device list reports them.
    std::vector<std::uint8_t> iportDevices;
    // The flash device whose memory the block transfers write and read, when there is one.
    std::optional<SimIPortDevice> flashDevice;

    // Item 0 as the module answers it.
    std::array<std::uint8_t, 14> IdentityData() const;
    // A text of up to 10 (name) or 12 (comment) characters in items from `first` on, ended
    // with 0xFF when shorter than the items hold.
    void SetText(int first, int charsPerItem, int itemCount, const char* text);
};

// Modules behind one bus of one or more segments: every request frame (normal bit order)
// gives the answers the addressed modules send, in normal bit order and without checksum.
// Besides the requests to one module, the segment couplers answer the segment broadcast, and
// every module of a segment answers the identity and text requests to all modules (group 3)
// of its segment, as the bus scans send them. A module acknowledges a login and the ping
// (command 0x40 with the data 00 03) with a bare acknowledgement, and so every programming
// write, whose items it keeps (tests/sim/simulatedwrites.h); its flash device serves the block
// transfers.
class SimulatedModules {
public:
    explicit SimulatedModules(std::uint8_t ownBusId) : ownBusId_(ownBusId) {}

    SimulatedModule& Add(const SimulatedModule& module);
    std::vector<Telegram> Answer(const Telegram& request);
    // The same for a peer that hands over frames and sends finalised answers.
    std::vector<Telegram> AnswerFrame(std::span<const std::uint8_t> frame);
    // Read requests the modules got, by (command, byte 6, byte 7).
    int RequestCount();
    // Copies of the modules as they are now, with what they have answered.
    std::vector<SimulatedModule> Modules();

private:
    SimulatedModule* Find(std::uint8_t segmentByte, std::uint8_t id);
    std::vector<Telegram> AnswerGroup(const Telegram& request);
    std::vector<Telegram> AnswerRead(SimulatedModule& module, const Telegram& request);
    std::vector<Telegram> AnswerStatus(SimulatedModule& module, const Telegram& request);

    std::mutex mutex_;
    std::uint8_t ownBusId_;
    std::vector<SimulatedModule> modules_;
    int requests_ = 0;
};
