// lightscenetexts.cpp — texts of the light-scene command in its 8-, 12- and 20-byte forms.
#include <string>

#include "common/langformat.h"
#include "common/textnumbers.h"
#include "telegramtexts/commandfamilytexts.h"
#include "telegramtexts/commandtextparts.h"
#include "telegramtexts/telegramtextnumbers.h"

namespace {

// Reads a light-scene telegram by its length, with one decoder for each of the three forms. In all
// of them the low nibble of the first byte is mostly a zero-based channel, shown from 1, while the
// upper bits choose the action. The second byte carries a scene, ramp, relay or value number.
void DecodeShortScene(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    // Must come first, since 255 would otherwise read as all channels, locked.
    if (p1 == 255)
        return out.Assign(FormatLangText(Text::kProgram, p2 + 1));
    std::string text = (p1 & 0x0F) == 15 ? LangText(Text::kAllChannels) : FormatLangText(Text::kChannel_695, (p1 & 0x0F) + 1);
    text += LangText((p1 & 0x80) ? Text::kLocked_697 : Text::kInverted_696);
    if (p1 < 16) {
        text += ' ' + LangText(Text::kRelay) + ' ' + Spaced(BitDigits(p2, 8));
        return out.Assign(text);
    }
    static constexpr const char* kOutputs[] = {" O1", " O2", " O3"};
    // Bits 4 to 6 name the outputs: p1 0xB2 is channel 3, locked, with O1 and O2.
    for (int i = 0; i < 3; ++i) {
        if (p1 >> (4 + i) & 1)
            text += kOutputs[i];
    }
    // 0xFF means that no value is given, so none is shown.
    if (p2 != 0xFF)
        text += FormatLangText(Text::kValue_698, RampSeconds(static_cast<std::uint8_t>(p2)));
    out.Assign(text);
}

void DecodeMediumScene(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    // Tested before the 0x80 bit, which 144 also has set.
    if (p1 == 144)
        return out.Assign(LangText(Text::kQuery));
    out.Assign(FormatLangText((p1 & 0x80) ? Text::kGroupOf : Text::kLevelOf, (p2 & 0x0F) + 1, (p1 & 0x0F) + 1));
}

void DecodeLongScene(const CommandInput& in, TextBuffer& out)
{
    const int p1 = in.P(1);
    const int p2 = in.P(2);
    const int channel = (p1 & 0x0F) + 1;
    switch (p1 & 0xF0) {
    case 0x10:
        return out.Assign(LangText(Text::kReadAll));
    case 0x40:
    case 0x60:
        return out.Assign(FormatLangText(Text::kRampOf, p2 + 1, channel));
    case 0x80:
        // Here p2 up to 9 is a group and above it a ramp: 9 shows group 10, 10 shows ramp 11.
        return out.Assign(FormatLangText(p2 > 9 ? Text::kRampOf : Text::kGroupOf, (p2 & 0x0F) + 1, channel));
    default:
        return;
    }
}

}  // namespace

void DecodeLightSceneText(const CommandInput& in, TextBuffer& out)
{
    switch (in.length) {
    case 8:
        return DecodeShortScene(in, out);
    case 12:
        return DecodeMediumScene(in, out);
    case 20:
        return DecodeLongScene(in, out);
    default:
        return;
    }
}
