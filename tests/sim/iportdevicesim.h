// iportdevicesim.h — a simulated module with one I-Port flash device that answers the block
// commands of device transfers as they leave the request queue.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "database/iport/iporttransferlink.h"
#include "protocol/telegram.h"

// Serves one complete request stream against the device memory after checking its CRC bytes: a
// write stores its bytes (true), a read appends the bytes asked for to `read` (false).
bool ServeTransferStream(std::span<const std::uint8_t> stream, std::map<std::uint32_t, std::uint8_t>& memory,
                         std::vector<std::uint8_t>& read);

class SimIPortDevice {
public:
    // The module answers from `moduleId` to the program's bus id `ownId`; segment byte 0 is the own segment.
    SimIPortDevice(std::uint8_t deviceType, std::uint8_t moduleId, std::uint8_t segmentByte, std::uint8_t ownId);

    // The device's memory by address; a read of an address it does not hold fails the test.
    std::map<std::uint32_t, std::uint8_t> memory;
    // Byte 10 of the open answer: a radio gateway reports its entries in use there.
    std::uint8_t openAnswerByte10 = 0;

    // Takes one telegram picked from the queue (normal bit order) and returns the module's
    // answers: the open answer, the acknowledgement of a written stream, the records of a read
    // stream, a record asked for again. Telegrams to other modules or commands give none.
    std::vector<Telegram> Take(const Telegram& request);

    int WrittenStreams() const { return writtenStreams_; }

private:
    Telegram Answer(std::uint8_t lengthBits, std::span<const std::uint8_t> data) const;
    Telegram Answer20(const TransferRecord& record) const;
    Telegram Acknowledgement(std::uint8_t code) const;
    void Serve(std::vector<Telegram>& answers);

    std::uint8_t type_;
    std::uint8_t moduleId_;
    std::uint8_t segmentByte_;
    std::uint8_t ownId_;
    std::vector<std::uint8_t> stream_;
    std::vector<TransferRecord> lastAnswers_;
    int writtenStreams_ = 0;
};
