// iportdevicedata.cpp — the plain I-Port device and the factory by type byte.
#include "iportdevicedata.h"

#include <algorithm>
#include <iterator>

#include "projectfilestream.h"

namespace {

struct PlainRow {
    std::uint8_t type;
    std::uint32_t optionMask;
};

// Plain devices (no memory image) with the option bits their options byte offers.
constexpr PlainRow kPlainRows[] = {
    {24, 0},     {25, 0},     {32, 0x100}, {36, 0x100}, {40, 0x100}, {42, 0x200}, {48, 0},
    {49, 0},     {50, 0},     {52, 0},     {53, 0},     {77, 0},     {80, 0},     {84, 0x8},
    {88, 0x10},  {89, 0x10},  {90, 0x10},  {91, 0x10},  {97, 0x40},  {112, 0x1},  {113, 0x1},
    {114, 0x1},  {115, 0},    {116, 0x21}, {117, 0x21}, {118, 0x21}, {119, 0x21}, {120, 0x10},
    {122, 0x40}, {144, 0x6},  {146, 0x6},  {148, 0},    {150, 0},    {176, 0},    {177, 0},
    {221, 0},    {222, 0},
};
// FindPlainRow does a binary search, so a row out of order could make a listed type look unknown.
// The assert turns that mistake into a build error.
static_assert(std::ranges::is_sorted(kPlainRows, {}, &PlainRow::type));

// Plain kinds the type table lists without a row of fields: they carry the unknown-type mark.
constexpr std::uint8_t kPlainWithoutRow[] = {24, 25, 48, 49, 50, 52, 53, 77, 115, 148, 150, 176, 177, 221, 222};

// Types whose devices hold a memory image and need their own classes.
constexpr std::uint8_t kImageKinds[] = {5,  6,  16, 17, 18, 19, 20, 21, 22, 23, 26, 27, 29,  30,  31,  33,
                                        34, 54, 56, 57, 64, 66, 67, 68, 69, 70, 71, 72, 73,  76,  78,  83,
                                        85, 86, 87, 92, 100, 101, 104, 123, 124, 125, 126, 128, 129, 130, 131, 132,
                                        133, 134, 135, 136, 137, 140, 141, 154, 178};
static_assert(std::ranges::is_sorted(kImageKinds));

const PlainRow* FindPlainRow(std::uint8_t type)
{
    // lower_bound stops at the first row whose type is not smaller: 54 lands on the row of 77, and
    // 223 runs past the end. Both tests are needed before the row counts as a match.
    const auto it = std::ranges::lower_bound(kPlainRows, type, {}, &PlainRow::type);
    return it != std::end(kPlainRows) && it->type == type ? &*it : nullptr;
}

}  // namespace

IPortDeviceData::IPortDeviceData(std::uint8_t type) : type(type)
{
    if (const PlainRow* row = FindPlainRow(type))
        optionMask = row->optionMask;
    // A type is marked when it has no row or stands in the second list: 32 stays unmarked, 24 is
    // marked despite its row, and an image type such as 5, which has no row, starts out marked
    // too.
    if (!FindPlainRow(type) || std::ranges::binary_search(kPlainWithoutRow, type))
        state = DeviceState::kUnknownType;
}

void IPortDeviceData::ResetStates(std::uint8_t mask)
{
    // Bit n of the mask clears state bit n + 2, so mask 0x01 drops kPresent and 0x10 drops
    // kFailed. The constant drops the running, complete and done bits on every call; kEdited,
    // kToWrite and kUnknownType are out of reach of both.
    state &= ~(static_cast<std::uint32_t>(mask) << 2 | 0x21430u);
}

int IPortDeviceData::GetReadState()
{
    // There is no image to wait for, so the read counts as done on the first query.
    state |= DeviceState::kDone;
    return 1;
}

int IPortDeviceData::GetWriteState()
{
    state |= DeviceState::kDone;
    return 1;
}

void IPortDeviceData::AcceptProjectImage()
{
    if (state & DeviceState::kPresent)
        state |= DeviceState::kDone;
}

void IPortDeviceData::MarkPresent()
{
    state |= DeviceState::kPresent | DeviceState::kDone;
}

void IPortDeviceData::AbortTransfer()
{
    // kDone and kToRead are left alone, so a result reached before the abort stays visible beside
    // kFailed.
    state &= ~(DeviceState::kReadRunning | DeviceState::kWriteRunning | DeviceState::kWaitingForDevice);
    state |= DeviceState::kFailed;
}

int IPortDeviceData::SaveToProject(ProjectFileWriter& out) const
{
    out.U8(type);
    out.U16(0);
    return 3;
}

int IPortDeviceData::LoadFromProject(ProjectFileReader& in, int length, std::uint8_t, std::uint8_t)
{
    in.Skip(static_cast<std::uint64_t>(length), "device data");
    return 0;
}

std::unique_ptr<IPortDeviceData> CreateIPortDevice(std::uint8_t type)
{
    if (std::ranges::binary_search(kImageKinds, type))
        return nullptr;
    // A type without a row becomes type 0 and its own byte is lost: 200 yields a type 0 device
    // with the unknown-type mark, while 24 keeps its number.
    return std::make_unique<IPortDeviceData>(FindPlainRow(type) ? type : std::uint8_t{0});
}
