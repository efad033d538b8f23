// binsensorviewtests.cpp — the binary-sensor view: device labels, the sampling time and the input comments.
#include <gtest/gtest.h>

#include <string>

#include <FL/Fl_Window.H>

#include "database/allmoduledata.h"
#include "database/itemtable.h"
#include "database/comments/commentaccess.h"
#include "database/moduleflags.h"
#include "database/segmentdata.h"
#include "database/access/parameteraccess.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivlabel.h"
#include "telegramtexts/nametables.h"
#include "tests/support/modelfixture.h"
#include "tests/support/recordingui.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "ui/views/modulebinsensor.h"
#include "ui/views/modulecomment.h"

namespace {

constexpr int kSensorSeg = 5;
constexpr int kSensorMod = 20;
constexpr std::int32_t kSensorFirmware = 0x200515;   // with an I-Port
constexpr std::uint8_t kSensorSampleFlag = 0x02;
constexpr std::uint8_t kSensorG8Flag = 0x40;

// The sensor byte of the P-Port item: bit 7 clear means inputs configured.
void SetSensorByte(int module, std::uint8_t value)
{
    auto lock = LiveModel().Lock();
    LiveModel().GetModuleUnlocked(kSensorSeg, module)->items[Item::kPPort].data[2] = value;
}

void SetDevice(int slot, std::uint8_t type)
{
    auto lock = LiveModel().Lock();
    LiveModel().GetModuleUnlocked(kSensorSeg, kSensorMod)->SetIPortDevice(slot, type);
}

std::string Comment(int segment, int module, int input)
{
    std::string text;
    GetElementComment(LiveModel(), segment, module, 3, input, 0, text);
    return text;
}

class BinSensorView : public ModuleViewFrameTest {
protected:
    void SetUp() override
    {
        ModuleViewFrameTest::SetUp();
        AddKnownModule(LiveModel(), kSensorSeg, kSensorMod, 1, kSensorFirmware);
    }
    ModuleBinSensor* Open(int id = kSensorMod)
    {
        return OpenModuleView<ModuleBinSensor>(area, kSensorSeg, id, kBinarySensorViewKind);
    }
    static std::string Device(const ModuleBinSensor& view, int input)
    {
        const char* label = view.devices[static_cast<std::size_t>(input)]->label();
        return label != nullptr ? label : "";
    }
};

TEST_F(BinSensorView, TypeThirtyOneNamesTheThreeZdqInputsOnly)
{
    AddKnownModule(LiveModel(), kSensorSeg, 21, 31, kSensorFirmware);
    SetSensorByte(21, 0x00);
    ModuleBinSensor* view = Open(21);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title, "M 21 T1948");
    for (int input = 0; input < kBinarySensorInputs; ++input)
        EXPECT_EQ(Device(*view, input), input >= 5 ? "KIV-ZDQ" : "") << "input " << input + 1;
    EXPECT_FALSE(view->sampling->visible());
}

TEST_F(BinSensorView, IPortDevicesNameAtMostTwoPerInput)
{
    SetDevice(0, 128);   // inputs 1-4
    SetDevice(1, 130);   // inputs 1-4
    SetDevice(2, 136);   // inputs 1-4
    SetDevice(3, 80);    // inputs 6-8
    ModuleBinSensor* view = Open();
    for (int input = 0; input < kBinarySensorInputs; ++input)
        EXPECT_EQ(Device(*view, input), "") << "no inputs configured: no device names";

    SetSensorByte(kSensorMod, 0x00);
    view->Load(kSensorSeg, kSensorMod, 0, 0);
    const std::string firstTwo = GetPeripheryName(128, 0) + ", " + GetPeripheryName(130, 0);
    EXPECT_EQ(Device(*view, 0), (firstTwo + ", ...").substr(0, 39));
    EXPECT_EQ(Device(*view, 3), (firstTwo + ", ...").substr(0, 39));
    EXPECT_EQ(Device(*view, 4), "");
    EXPECT_EQ(Device(*view, 7), GetPeripheryName(80, 0));
    EXPECT_FALSE(view->sampling->visible());
}

TEST_F(BinSensorView, G8DeviceShowsTheSamplingTimeAndASaveStoresOnlyAChange)
{
    SetSensorByte(kSensorMod, kSensorG8Flag | kSensorSampleFlag);
    ModuleBinSensor* view = Open();
    ASSERT_TRUE(view->sampling->visible());
    EXPECT_EQ(view->sampling->value(), 1);
    for (int input = 0; input < kBinarySensorInputs; ++input)
        EXPECT_EQ(Device(*view, input), "KIV-G8F//-G8C");

    ForgetModuleEdits(LiveModel(), kSensorSeg, kSensorMod);
    view->SaveContent(false);
    EXPECT_FALSE(ModuleEdited(LiveModel(), kSensorSeg, kSensorMod)) << "unchanged: nothing is written";

    view->sampling->value(0);
    view->sampling->do_callback();
    EXPECT_TRUE(view->changed);
    view->SaveContent(false);
    EXPECT_FALSE(view->changed);
    PPortRecord stored;
    ASSERT_TRUE(GetPPortConfig(LiveModel(), kSensorSeg, kSensorMod, stored));
    EXPECT_EQ(stored.sensorOption, 0u);
    EXPECT_EQ(stored.sensorKind, 1);
}

TEST_F(BinSensorView, CommentsTravelThroughTheClipboardAndDeleteRemovesThem)
{
    AddKnownModule(LiveModel(), kSensorSeg, 21, 1, kSensorFirmware);
    SetSensorByte(kSensorMod, 0x00);
    SetElementComment(LiveModel(), kSensorSeg, kSensorMod, 3, 0, 0, "door");
    SetElementComment(LiveModel(), kSensorSeg, kSensorMod, 3, 2, 0, "window");
    SetElementComment(LiveModel(), kSensorSeg, 21, 3, 1, 0, "old");
    ModuleBinSensor* source = Open();
    EXPECT_STREQ(source->comments[0]->value(), "door");
    EXPECT_STREQ(source->comments[1]->value(), "T284") << "no comment: the hint";
    source->Copy();
    EXPECT_EQ(Comment(kPseudoSegmentId, kViewClipboardModuleId, 0), "door");
    EXPECT_EQ(Comment(kPseudoSegmentId, kViewClipboardModuleId, 1), "") << "the hint is never copied";

    ModuleBinSensor* target = Open(21);
    target->Paste();
    EXPECT_TRUE(target->changed);
    EXPECT_STREQ(target->comments[2]->value(), "window");
    EXPECT_EQ(Comment(kSensorSeg, 21, 0), "door");
    EXPECT_EQ(Comment(kSensorSeg, 21, 1), "") << "paste replaces every comment";

    RecordingUi ui;
    ui.answer = 0;
    target->Delete();
    EXPECT_TRUE(target->changed);
    EXPECT_EQ(Comment(kSensorSeg, 21, 0), "");
    EXPECT_STREQ(target->comments[0]->value(), "T284");
}

TEST_F(BinSensorView, ACommentClickEditsAndStoresTheInputsComment)
{
    ModuleBinSensor* view = Open();
    {
        ModalRobot robot({[](Fl_Window& dialog) { static_cast<ModuleComment&>(dialog).input->value("gate"); },
                          Click("OK")});
        view->comments[4]->do_callback();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_STREQ(view->comments[4]->value(), "gate");
    EXPECT_EQ(Comment(kSensorSeg, kSensorMod, 4), "gate");
    EXPECT_TRUE(view->changed);
}

}  // namespace
