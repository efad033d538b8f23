// transferslot.h — one of the model's records of a running I-Port device transfer.
#pragma once

#include <cstdint>

struct TransferSlot {
    std::int32_t segment = -1;      // -1 free, 0 the own segment
    std::int32_t module = 0;        // 0 free
    std::int32_t deviceSlot = -1;   // -1 none
    std::uint8_t kind = 0;          // 2 read, 3 write, 4 device-driven exchange; then the job's state
    std::int32_t subKind = 0;
    std::int32_t value = 0;

    void SetFree() { *this = TransferSlot{}; }
};

inline constexpr int kTransferSlotCount = 50;
