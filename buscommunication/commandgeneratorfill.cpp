// commandgeneratorfill.cpp — the plain telegram fillers and the programming-mode telegrams.
#include "buscommunication/commandgenerator.h"
#include "common/byteorder.h"
#include "common/ownsender.h"
#include "protocol/commandframe.h"

namespace {

// Builds outgoing command telegrams in a Telegram the caller supplies. Each exported filler picks
// the length bits for 8, 12 or 20 bytes, adds the group flag when the target is a group, and hands
// over to the shared helper of that size; Ack turns any nonzero acknowledge into the answer flag.
// The programming-mode fillers build their telegrams directly. All of them start from
// CommandFrame, which replaces the whole telegram, then place the remaining bytes, and call
// FinaliseTelegram last, once every byte is in.
std::uint8_t Ack(int acknowledge)
{
    return acknowledge != 0 ? kHeaderAnswerWanted : 0;
}

void FillShort(Telegram& t, std::uint8_t header, int segment, int target, int source, int command, int byte6,
               int byte7)
{
    t = CommandFrame(OwnSenderAs(source), segment, target, header, {Byte(command), Byte(byte6), Byte(byte7)});
    FinaliseTelegram(t);
}

void FillMedium(Telegram& t, std::uint8_t header, int segment, int target, int source, int command, int byte6,
                std::span<const std::uint8_t, 5> bytes)
{
    t = CommandFrame(OwnSenderAs(source), segment, target, header, {Byte(command), Byte(byte6)});
    // The frame's list ends with byte 6, so these five bytes fill 7 to 11, the rest of a 12-byte
    // telegram.
    PutBytes(t, 7, bytes);
    FinaliseTelegram(t);
}

void FillLong(Telegram& t, std::uint8_t header, int segment, int target, int source, int command, int byte6,
              int byte7, std::span<const std::uint8_t, 12> bytes)
{
    t = CommandFrame(OwnSenderAs(source), segment, target, header, {Byte(command), Byte(byte6), Byte(byte7)});
    // One more single byte in the list moves the start to 8; twelve bytes then reach 19, the last
    // of a 20-byte telegram.
    PutBytes(t, 8, bytes);
    FinaliseTelegram(t);
}

}  // namespace

void FillTelegram8(Telegram& t, int segment, int module, int source, int command, int byte6, int byte7,
                   int acknowledge)
{
    FillShort(t, kLengthBits8 | Ack(acknowledge), segment, module, source, command, byte6, byte7);
}

void FillGroupTelegram8(Telegram& t, int segment, int group, int source, int command, int byte6, int byte7,
                        int acknowledge)
{
    // Group and module numbers travel in the same target argument, so only this flag tells them
    // apart.
    FillShort(t, kLengthBits8 | kHeaderGroupTarget | Ack(acknowledge), segment, group, source, command, byte6, byte7);
}

void FillTelegram12(Telegram& t, int segment, int module, int source, int command, int byte6,
                    std::span<const std::uint8_t, 5> bytes7to11, int acknowledge)
{
    FillMedium(t, kLengthBits12 | Ack(acknowledge), segment, module, source, command, byte6, bytes7to11);
}

void FillGroupTelegram12(Telegram& t, int segment, int group, int source, int command, int byte6,
                         std::span<const std::uint8_t, 5> bytes7to11, int acknowledge)
{
    FillMedium(t, kLengthBits12 | kHeaderGroupTarget | Ack(acknowledge), segment, group, source, command, byte6,
               bytes7to11);
}

void FillTelegram20(Telegram& t, int segment, int module, int source, int command, int byte6, int byte7,
                    std::span<const std::uint8_t, 12> bytes8to19, int acknowledge)
{
    FillLong(t, kLengthBits20 | Ack(acknowledge), segment, module, source, command, byte6, byte7, bytes8to19);
}

void FillGroupTelegram20(Telegram& t, int segment, int group, int source, int command, int byte6, int byte7,
                         std::span<const std::uint8_t, 12> bytes8to19, int acknowledge)
{
    FillLong(t, kLengthBits20 | kHeaderGroupTarget | Ack(acknowledge), segment, group, source, command, byte6, byte7,
             bytes8to19);
}

// Adds up the bytes from a start value of 1, so an all-zero password gives 1, not 0. For the bytes
// 0xFF, 0x01 the sum goes 1, 256, then 0 + 1 + 1 = 2.
std::uint8_t PasswordChecksum(const ModulePasswordBytes& password)
{
    unsigned s = 1;
    for (std::uint8_t b : password)
        s = (s & 0xFF) + (s >> 8) + b;   // the carry of each addition goes into the next one
    return static_cast<std::uint8_t>(s & 0xFF);
}

void FillProgModeTelegram(Telegram& t, int segment, int module, int source, const ModuleSerial& serial)
{
    // What is added to the header depends on the module number here, while the other two
    // programming-mode telegrams ask for an answer in every case.
    t = CommandFrame(OwnSenderAs(source), segment, module, kLengthBits12 | AckUnlessUnaddressed(module), {0x78});
    PutBytes(t, 6, serial);
    FinaliseTelegram(t);
}

void FillProgModePasswordTelegram(Telegram& t, int segment, int module, int source, const ModuleSerial& serial,
                                  const ModulePasswordBytes& password, int n)
{
    // Callers count n from 0 and the telegram from 1, so n = 0 sends 1. The leave telegram uses
    // command 0x7F too, but with 12 bytes.
    t = CommandFrame(OwnSenderAs(source), segment, module, kLengthBits20 | kHeaderAnswerWanted, {0x7F, Byte(n + 1)});
    PutBytes(t, 7, serial);
    PutBytes(t, 13, password);
    t.bytes[18] = PasswordChecksum(password);
    t.bytes[19] = 0;
    FinaliseTelegram(t);
}

void FillLeaveProgModeTelegram(Telegram& t, int segment, int module, const ModuleSerial& serial)
{
    t = CommandFrame(OwnSender(), segment, module, kLengthBits12 | kHeaderAnswerWanted, {0x7F});
    PutBytes(t, 6, serial);
    FinaliseTelegram(t);
}
