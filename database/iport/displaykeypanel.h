// displaykeypanel.h — the display key panels WK4B (type 64) and WK10B (type 76): their image and records.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "database/iport/iportflashblockdevicedata.h"

// Holds a display key panel's flash image as a list of blocks and turns it into records and back
// through the overrides of its base class. The Block enum fixes which block sits at which index,
// so the code addresses blocks by number. In the page and extended-block methods, reading starts
// with AllUsable on the blocks involved, and writing ends with MarkBlocks on the ones that were
// changed.
class IPortFlashBlockDeviceWKxBData : public IPortFlashBlockDeviceData {
public:
    static constexpr int kPages = 4;
    static constexpr int kPanelEntries = 6;
    static constexpr int kChannels = 6;
    static constexpr int kPageTexts = 36;
    static constexpr int kPageSize = 512;
    // A page is 512 bytes: 14 bytes of fixed fields, then 498 bytes of texts.
    static constexpr int kPageTextBytes = 498;

    // Block indexes of the image.
    enum Block {
        kHeader, kUsedBits, kPanelEntryTable, kExtBytes, kExtValue, kFirstScales, kKeyAssignment,
        // kFirstPage is 7, and kPageBytes is set to 11 to leave indexes 7 to 10 for the four
        // pages, so page 3 is block 10. Each bitmap must stay directly behind its header, because
        // the bitmap code finds it at the header index plus one.
        kFirstPage, kPageBytes = 11, kExtra, kExtHeader, kPartA, kPartB, kLargeHeader, kLargeBitmap,
        kSmallHeader, kSmallBitmap, kChannelTable
    };

    explicit IPortFlashBlockDeviceWKxBData(std::uint8_t type);

    std::uint64_t GetTimeStamp() const override;
    bool SetTimeStampNow() override;
    bool ClearTimeStamp() override;
    bool GetSettings(bool defaults, IPortSettingsRecord& out) override;
    bool SetSettings(const IPortSettingsRecord& record) override;
    bool GetPanelEntry(bool defaults, int index, IPortPanelEntryRecord& out) override;
    bool SetPanelEntry(int index, const IPortPanelEntryRecord& record) override;
    bool GetChannel(bool defaults, int index, IPortChannelRecord& out) override;
    bool SetChannel(int index, const IPortChannelRecord& record) override;
    bool GetDisplayPage(bool defaults, int page, IPortPageRecord& out) override;
    bool SetDisplayPage(int page, const IPortPageRecord& record) override;
    bool GetExtraRecord(bool defaults, IPortExtraRecord& out) override;
    bool SetExtraRecord(const IPortExtraRecord& record) override;
    bool GetExtendedBlock(bool defaults, IPortExtendedBlockRecord& out) override;
    bool SetExtendedBlock(const IPortExtendedBlockRecord& record) override;
    bool GetExtSettings(bool defaults, IPortExtSettingsRecord& out) override;
    bool SetExtSettings(const IPortExtSettingsRecord& record) override;
    int DescribeUsage(int keyTable, int key, std::string_view name, std::vector<std::string>* lines) override;
    int GetBlockLength(int index) override;
    void TakeFirstBlockAnswer(const TransferRecord& answer) override;

    // The panel's own name ("WK4B", "WK10B"), shown on its pages and in its usage lines.
    const char* PanelName() const { return type == 64 ? "WK4B" : "WK10B"; }

private:
    std::uint8_t& Header(int offset) { return blocks[kHeader].data[static_cast<std::size_t>(offset)]; }
    std::uint8_t HeaderByte(int offset) const { return blocks[kHeader].data[static_cast<std::size_t>(offset)]; }
    bool UsesKeyAssignmentTable() const { return subVersion >= 1 && subVersion <= 11; }
    bool AllUsable(std::initializer_list<int> indexes) const;
    void MarkBlocks(std::initializer_list<int> indexes);
    int StoredPageLength(int page) const;
    // Blocks are found by position, so a present block implies the lower ones: testing
    // kSmallBitmap also covers indexes 0 to 18.
    bool HasBlock(int index) const { return index < static_cast<int>(blocks.size()); }
};
