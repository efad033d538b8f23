// iportgatewaypagestests.cpp — the device view's gateway pages on the real view pool and model: the DALI
// gear table and commands, the colour mapping, the radio devices and teach-in, the device command and the flash dump.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Window.H>

#include "buscommunication/requestqueue.h"
#include "common/mailboxes.h"
#include "database/allmoduledata.h"
#include "database/iport/bjfdevicedata.h"
#include "database/iport/iportdevicedata.h"
#include "database/iport/iportflashdevicedata.h"
#include "database/modellivevalues.h"
#include "database/moduledata.h"
#include "database/moduleflags.h"
#include "database/iport/nwxdevicedata.h"
#include "database/access/parameteraccess.h"
#include "database/iport/transferslot.h"
#include "kivelements/colortheme.h"
#include "kivelements/kivchoice.h"
#include "kivelements/kivinput.h"
#include "kivelements/kivprogressbar.h"
#include "ui/viewframe/kivtabs.h"
#include "kivelements/modelqueries.h"
#include "ui/viewframe/viewpool.h"
#include "protocol/sendrequestitem.h"
#include "protocol/telegramframe.h"
#include "tests/support/hexbytes.h"
#include "tests/support/iportlinkfake.h"
#include "tests/support/languagefixture.h"
#include "tests/support/modelfixture.h"
#include "tests/support/sendrequests.h"
#include "tests/support/testmodules.h"
#include "tests/ui/modalrobot.h"
#include "tests/ui/moduleareawindow.h"
#include "tests/ui/uievents.h"
#include "ui/iport/deviceviewevents.h"
#include "ui/iport/flashdumptext.h"
#include "ui/kit/identifyblink.h"
#include "ui/viewframe/iportpagewidgets.h"
#include "ui/iport/moduleiportdevice.h"
#include "ui/moduleviews.h"
#include "ui/iport/radiodevicetext.h"

namespace {

// Drives the device view of a gateway module as a user would and checks what reaches the bus and
// the model. The fixture puts one device in slot 0 of module 12 on segment 5, opens the view,
// picks a page and presses its buttons. Bus traffic ends in a recording link and in the global
// request queue, whose contents the tests compare as hex text. The bus side is played by hand: a
// test writes the answer into the model under its lock, raises the event with the view's pool key,
// or frees the transfer slot so that the next request can start.
constexpr int kGatewaySeg = 5;
constexpr int kGatewayModule = 12;
constexpr std::int32_t kGatewayFirmware = 0x160901;
// Answers the online query installed in SetUp. Tests that expect traffic set it before they open
// the view, because showing a page can already start a read.
bool gatewayOnline = false;

// Callers hold LiveModel().Lock() for as long as they use the reference, since the lookup itself
// takes no lock. The result is dereferenced unchecked, so SetUp must have added the module first.
ModuleData& GatewayModule()
{
    return *LiveModel().GetModuleUnlocked(kGatewaySeg, kGatewayModule);
}

// The cast is to a reference, so a slot 0 that holds another device class throws std::bad_cast and
// fails the test instead of giving a wrong view of the data. The slot must not be empty.
template <typename Device>
Device& DeviceInSlot0()
{
    return dynamic_cast<Device&>(*GatewayModule().devices[0]);
}

// Bytes 5.. of each queued telegram: the command and its data.
std::vector<std::string> Bodies(const std::vector<RequestEntry>& entries)
{
    std::vector<std::string> bodies;
    for (const RequestEntry& entry : entries) {
        // The telegram's own length sets the end, so unused bytes of the fixed array stay out of
        // the text. It must be at least 5, because length - 5 is unsigned and would wrap.
        const auto length = static_cast<std::size_t>(GetTelegramLength(entry.telegram));
        bodies.push_back(HexText(std::span<const std::uint8_t>(entry.telegram.bytes).subspan(5, length - 5)));
    }
    return bodies;
}

// Turns a page number into its position in the menu, or -1 if the device does not offer the page.
// FLTK counts the closing item in size(), hence i + 1; an empty menu of size 0 skips the loop.
int PageIndexOf(const KIVIndexChoice& choice, int page)
{
    for (int i = 0; i + 1 < choice.size(); ++i)
        if (choice.values[static_cast<std::size_t>(i)] == page)
            return i;
    return -1;
}

class GatewayPages : public ModuleViewTest {
protected:
    void SetUp() override
    {
        ModuleViewTest::SetUp();
        // The lambda reads the flag at each call, so a test can go online while a view is already
        // open.
        SetModelQueries({[] { return gatewayOnline; }, nullptr});
        gatewayOnline = false;
        AddKnownModule(LiveModel(), kGatewaySeg, kGatewayModule, 1, kGatewayFirmware);
        LiveModel().SetOwnSegment(kGatewaySeg);
        {
            auto lock = LiveModel().Lock();
            GatewayModule().flags |= ModuleFlag::kPresent;
        }
        // The queue is global and outlives a test; entries left in it would show up in the next
        // comparison.
        queue.Clear();
        // Deferred() and Front() look at index 0 although the module is on segment 5, so the queue
        // must not be split by segment.
        queue.SetPerSegmentMode(false);
        // The blink state is global as well. A blink left running would put telegrams into the
        // queue of a later test.
        UiIdentifyBlink() = IdentifyBlink{};
        DrainRequests();
    }
    void TearDown() override
    {
        UiIdentifyBlink() = IdentifyBlink{};
        ModuleViewTest::TearDown();
        // Cleared after the base class has torn down, so anything queued during that step is
        // dropped too.
        queue.Clear();
    }

    // A present device of the type in slot 0, changed by `edit` under the model mutex.
    template <typename Device = IPortDeviceData>
    void PutDevice(std::uint8_t type, const std::function<void(Device&)>& edit = nullptr)
    {
        // The device is placed before the lock is taken; the lock below then covers the state
        // change and the edit together.
        SetIPortDevice(LiveModel(), kGatewaySeg, kGatewayModule, 0, type);
        auto lock = LiveModel().Lock();
        // Device must fit the type number: 178 goes with IPortFlashDeviceBJFData and 5 with
        // IPortFlashBlockDeviceNWXData. The default class is enough when a test changes nothing
        // beyond the state.
        Device& device = DeviceInSlot0<Device>();
        device.state = DeviceState::kPresent;
        if (edit)
            edit(device);
    }
    ModuleIPortDevice* OpenDevice()
    {
        return OpenModuleView<ModuleIPortDevice>(area, kGatewaySeg, kGatewayModule, kIPortDeviceViewKind);
    }
    // Picks the page in the page choice as the user does.
    static void ChoosePage(ModuleIPortDevice& view, int page)
    {
        const int index = PageIndexOf(*view.pageChoice, page);
        // A failed ASSERT leaves this helper but not the calling test, which then carries on with
        // the page shown before.
        ASSERT_GE(index, 0) << "page " << page << " is not offered";
        view.pageChoice->value(index);
        // In FLTK value() does not run the callback, so it is called here to make the view switch
        // pages.
        view.pageChoice->do_callback();
    }
    void CloseDeviceViews()
    {
        area->CloseModuleViews(kGatewaySeg, kGatewayModule, 1, kIPortDeviceViewKind);
        Pump(0.01);
    }
    // The bus side ends every transfer: the module's slot is free for the next request.
    static void EndTransfer()
    {
        auto lock = LiveModel().Lock();
        // The recording link never finishes a transfer by itself. Without this call the slot stays
        // taken and the next request is refused, which the end of the teach-in test uses on
        // purpose.
        GatewayModule().FreeTransferSlot();
    }
    // The gear commands are expected here, while the level and blink telegrams are expected in
    // Front(). Tests check both where a telegram in the wrong list would be an error.
    std::vector<std::string> Deferred() { return Bodies(queue.DeferredEntries(0)); }
    std::vector<std::string> Front() { return Bodies(queue.TableEntries(0)); }
    // Device type and sub-kind of each transfer record sent.
    std::vector<std::pair<int, int>> OpenedTransfers() const
    {
        std::vector<std::pair<int, int>> opened;
        // Sub-kinds met in these tests: 0 reads the radio list, 1 asks for the levels, 2 deletes a
        // radio device, 4 runs the device command, 5 starts a teach-in and 6 follows it up.
        for (const SentRecord& sent : link.sent)
            opened.emplace_back(sent.record[7], sent.record[9]);
        return opened;
    }

    // Keeps the traffic in two lists: sent holds the transfer records, tunnel holds the requests
    // that read a gateway's gear list.
    RecordingLink link;
    TransferLimits limits{15, 5};
    RequestQueue& queue = GlobalRequestQueue();
};

// ---- DALI gateway page --------------------------------------------------------------------------

std::vector<std::string> RowTexts(Fl_Group& row)
{
    std::vector<std::string> texts;
    // A widget without a label gives an empty string, since building a std::string from a null
    // pointer is undefined. The text index therefore stays equal to the child index.
    for (int i = 0; i < row.children(); ++i)
        texts.emplace_back(row.child(i)->label() != nullptr ? row.child(i)->label() : "");
    return texts;
}

// Fl_Scroll keeps its two scrollbars among its children, so they are skipped. The cast relies on
// all other children being row groups.
std::vector<Fl_Group*> TableRows(Fl_Scroll& table)
{
    std::vector<Fl_Group*> rows;
    for (int i = 0; i < table.children(); ++i)
        if (table.child(i) != &table.scrollbar && table.child(i) != &table.hscrollbar)
            rows.push_back(static_cast<Fl_Group*>(table.child(i)));
    return rows;
}

TEST_F(GatewayPages, GearTableShowsTheGatewaysListByShortAddress)
{
    PutDevice<IPortFlashDeviceBJFData>(178, [](IPortFlashDeviceBJFData& gateway) {
        gateway.addressCount = 3;
        // A row holds the short address from 0, the fade time, the fade rate and a group mask. The
        // addresses 5, 0, 17 are out of order on purpose and must show as 1, 6, 18. Mask 0x8001
        // has bits 0 and 15 set, so groups 1 and 16; 0x0004 has bit 2, so group 3.
        gateway.rows[0] = {5, 7, 0xFF, 0};
        gateway.rows[1] = {0, 2, 3, 0x8001};   // groups 1 and 16
        gateway.rows[2] = {17, 0, 15, 0x0004};
    });
    ModuleIPortDevice* view = OpenDevice();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->pageChoice->GetSelectedValue(), kColourPage) << "the gateway opens on its mapping";
    ChoosePage(*view, kDaliPage);
    ASSERT_TRUE(view->PageGroup(kDaliPage)->visible());
    EXPECT_TRUE(link.tunnel.empty()) << "a gateway holding its list is not read again";
    EXPECT_STREQ(view->dali.count->value(), "3");

    const std::vector<Fl_Group*> rows = TableRows(*view->dali.table);
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> first = RowTexts(*rows[0]);
    // One cell for the address, sixteen for the groups, then the fade time and the fade rate. Cell
    // k belongs to group k, and a group the gear is not in shows two blanks.
    ASSERT_EQ(first.size(), 19u);
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "1");
    for (int k = 2; k <= 15; ++k)
        EXPECT_EQ(first[static_cast<std::size_t>(k)], "  ") << "group " << k;
    EXPECT_EQ(first[16], "16");
    EXPECT_EQ(first[17], "2");
    EXPECT_EQ(first[18], "/ 3");
    EXPECT_EQ(RowTexts(*rows[1])[0], "6");
    EXPECT_EQ(RowTexts(*rows[1])[18], "/ 255") << "a fade rate not read yet";
    EXPECT_EQ(RowTexts(*rows[2])[0], "18");
    EXPECT_EQ(RowTexts(*rows[2])[3], "3");

    // A shorter list drops the rows it no longer has.
    {
        // The lock's scope ends before the refresh, which has to read the model again.
        auto lock = LiveModel().Lock();
        DeviceInSlot0<IPortFlashDeviceBJFData>().addressCount = 1;
    }
    view->RefreshBitTable();
    EXPECT_EQ(TableRows(*view->dali.table).size(), 1u);
}

// Plays both sides of a list read. The view empties the list and sends a tunnel request; the test
// then fills in the rows and raises the refresh event with the pool key, as the bus side would.
TEST_F(GatewayPages, ReadingTheListShowsBusyUntilTheGatewayReportsIt)
{
    gatewayOnline = true;
    PutDevice(178);
    ModuleIPortDevice* view = OpenDevice();
    ChoosePage(*view, kDaliPage);
    ASSERT_EQ(link.tunnel.size(), 1u) << "a gateway without a list is read when the page shows";
    EXPECT_EQ(link.tunnel[0].group, 2);
    EXPECT_STREQ(view->dali.count->value(), "");
    EXPECT_EQ(view->dali.count->unitText, "<-->");
    // The key is read in a lambda so that the lock is gone again before the test goes on. The
    // gateway stores it as callerValue, and the event below finds the view by this number, not by
    // a pointer.
    EXPECT_EQ(view->PoolKey(), [&] {
        auto lock = LiveModel().Lock();
        return DeviceInSlot0<IPortFlashDeviceBJFData>().callerValue;
    }()) << "the gateway reports back to this view";

    {
        auto lock = LiveModel().Lock();
        auto& gateway = DeviceInSlot0<IPortFlashDeviceBJFData>();
        // A count of zero or more means that the list is there, while -1 means that it is still to
        // be read. The rows are written under the same lock, so no reader sees a count without its
        // rows.
        gateway.addressCount = 2;
        gateway.rows[0] = {3, 1, 2, 0};
        gateway.rows[1] = {9, 1, 2, 0};
    }
    RefreshDeviceBitTable(view->PoolKey());
    EXPECT_STREQ(view->dali.count->value(), "2");
    EXPECT_EQ(view->dali.count->unitText, " ");
    EXPECT_EQ(TableRows(*view->dali.table).size(), 2u);

    // The read button empties the list and reads it again; a gateway command does the same first.
    view->OnReadGearList();
    EXPECT_EQ(link.tunnel.size(), 2u);
    EXPECT_EQ(view->dali.count->unitText, "<-->");
    view->OnDaliGatewayCommandButton(1);
    {
        auto lock = LiveModel().Lock();
        // The command may change the gear, so the old list is given up before the command goes
        // out.
        EXPECT_EQ(DeviceInSlot0<IPortFlashDeviceBJFData>().addressCount, -1);
    }
    EXPECT_EQ(Deferred().size(), 1u) << "the gateway command is queued";
}

// Runs each command box on a fresh view and compares the telegrams queued, or expects a notice if
// the input names no target or group. Cases that leave a field alone rely on its value in a new
// view, such as short address 1 in the fade box.
TEST_F(GatewayPages, CommandBoxesSendToTheTypedTargetAndRefuseWhatIsNone)
{
    struct Case {
        const char* name;
        std::function<void(ModuleIPortDevice&)> act;
        std::vector<std::string> deferred;   // empty: refused with a notice
    };
    const auto set = [](KIVInput* field, const char* text) { field->value(text); };
    // The callback has to run after the selection, because the view reacts in it, for instance by
    // hiding the number field for a broadcast.
    const auto pick = [](KIVIndexChoice* choice, int value) {
        SelectChoiceValue(*choice, value);
        choice->do_callback();
    };
    // Short address n is sent as 2(n - 1) + 1, so 5 gives 09. Group n is sent as 0x81 + 2(n - 1),
    // so 16 gives 9F, and FF addresses all gear. A delete first sends the value FF with A3 and
    // then has the target take it as its address with 80.
    const Case cases[] = {
        {"delete short address 5", [&](ModuleIPortDevice& v) { set(v.dali.deleteNumber, "5"); v.OnDeleteShortAddressButton(); },
         {"21 A5 00", "21 A3 FF", "21 09 80"}},
        {"delete group 16",
         [&](ModuleIPortDevice& v) { pick(v.dali.deleteKind, 1); set(v.dali.deleteNumber, "16"); v.OnDeleteShortAddressButton(); },
         {"21 A5 00", "21 A3 FF", "21 9F 80"}},
        {"delete all gear",
         [&](ModuleIPortDevice& v) {
             pick(v.dali.deleteKind, 2);
             EXPECT_FALSE(v.dali.deleteNumber->visible()) << "broadcast needs no number";
             set(v.dali.deleteNumber, "");
             v.OnDeleteShortAddressButton();
         },
         {"21 A5 00", "21 A3 FF", "21 FF 80"}},
        {"delete with an empty field", [&](ModuleIPortDevice& v) { set(v.dali.deleteNumber, ""); v.OnDeleteShortAddressButton(); }, {}},
        {"delete short address 65", [&](ModuleIPortDevice& v) { set(v.dali.deleteNumber, "65"); v.OnDeleteShortAddressButton(); }, {}},
        {"add short address 1 to group 16",
         [&](ModuleIPortDevice& v) { set(v.dali.groupNumber, "1"); set(v.dali.groupField, "16"); v.OnGroupMembershipButton(); },
         {"21 01 6F"}},
        {"remove all gear from group 3",
         [&](ModuleIPortDevice& v) {
             // Adding to group g sends 0x60 + g - 1 and removing sends 0x70 + g - 1, so 16 gives
             // 6F above and 3 gives 72 here. The number field is left alone because kind 2
             // addresses all gear.
             pick(v.dali.groupKind, 2);
             pick(v.dali.groupOperation, 1);
             set(v.dali.groupField, "3");
             v.OnGroupMembershipButton();
         },
         {"21 FF 72"}},
        {"add to group 17", [&](ModuleIPortDevice& v) { set(v.dali.groupField, "17"); v.OnGroupMembershipButton(); }, {}},
        {"fade time 0 to short address 1", [&](ModuleIPortDevice& v) { set(v.dali.fadeValue, "0"); v.OnFadeButton(); },
         {"21 A3 00", "21 01 2E"}},
        {"fade rate 0 to short address 1",
         [&](ModuleIPortDevice& v) { pick(v.dali.fadeSetting, 1); set(v.dali.fadeValue, "0"); v.OnFadeButton(); },
         {"21 A3 01", "21 01 2F"}},
        {"fade time 17 to group 2",
         [&](ModuleIPortDevice& v) {
             // The value travels first with A3, then 2E makes the target take it as fade time and
             // 2F as fade rate. Typed 17 goes out as 01, and in the case above a fade rate of 0
             // also goes out as 01, whereas a fade time of 0 stays 00.
             pick(v.dali.fadeKind, 1);
             set(v.dali.fadeValue, "17");
             set(v.dali.fadeNumber, "2");
             v.OnFadeButton();
         },
         {"21 A3 01", "21 83 2E"}},
        {"fade to group 0", [&](ModuleIPortDevice& v) { pick(v.dali.fadeKind, 1); set(v.dali.fadeNumber, "0"); v.OnFadeButton(); }, {}},
    };
    gatewayOnline = true;
    // A count of 0 is a list that was read and is empty. With -1 the page would start a read when
    // it shows.
    PutDevice<IPortFlashDeviceBJFData>(178, [](IPortFlashDeviceBJFData& gateway) { gateway.addressCount = 0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModuleIPortDevice* view = OpenDevice();
        ChoosePage(*view, kDaliPage);
        // Emptied after the page has opened, so that what follows comes from the button alone.
        queue.Clear();
        bool noticed = false;
        {
            // The robot is in place before the button is pressed, because a notice can open during
            // the press. Accepted cases give it no step, as no notice is expected.
            ModalRobot robot(c.deferred.empty() ? std::vector<ModalRobot::Step>{OkSeeing("T2097", noticed)}
                                                : std::vector<ModalRobot::Step>{});
            c.act(*view);
            if (c.deferred.empty()) {
                Pump(0.01);
                EXPECT_TRUE(robot.Done()) << "no notice";
            }
        }
        EXPECT_EQ(Deferred(), c.deferred);
        EXPECT_TRUE(Front().empty());
        // Closing the view makes the next case start from untouched fields.
        CloseDeviceViews();
    }
}

// Starts the blink on group 3 and advances it by calling the tick directly, so the test needs no
// real time. Group 3 as a direct level target is 0x80 + 2(3 - 1) = 84, followed by FE for the
// highest level or 00 for off.
TEST_F(GatewayPages, IdentifyBlinkAlternatesUntilOffOrMaximum)
{
    gatewayOnline = true;
    PutDevice<IPortFlashDeviceBJFData>(178, [](IPortFlashDeviceBJFData& gateway) { gateway.addressCount = 0; });
    ModuleIPortDevice* view = OpenDevice();
    ChoosePage(*view, kDaliPage);
    SelectChoiceValue(*view->dali.levelKind, 1);
    view->dali.levelNumber->value("3");
    SelectChoiceValue(*view->dali.levelAction, 3);
    view->dali.levelAction->do_callback();
    EXPECT_EQ(view->dali.levelAction->value(), 0) << "the action choice returns to its first item";
    std::vector<std::pair<int, std::string>> steps;
    // The level changes at ticks 1, 12 and 23, that is every 11 ticks. The loop ends exactly on
    // the third change.
    for (int tick = 1; tick <= 23; ++tick) {
        IdentifyBlinkTick();
        const std::vector<std::string> front = Front();
        if (!front.empty()) {
            steps.emplace_back(tick, front.front());
            // Without this the first telegram would stay at the front and be counted again at each
            // later tick.
            queue.Clear();
        }
    }
    EXPECT_EQ(steps, (std::vector<std::pair<int, std::string>>{{1, "21 84 FE"}, {12, "21 84 00"}, {23, "21 84 FE"}}));

    SelectChoiceValue(*view->dali.levelAction, 1);
    view->dali.levelAction->do_callback();
    // -1 is the state of a blink that is not running. Choosing off stops the blink and also sends
    // one last 00, so the lamps do not stay at the level of the last step.
    EXPECT_EQ(UiIdentifyBlink().state, -1);
    EXPECT_EQ(Front(), std::vector<std::string>{"21 84 00"});
    // 30 ticks cover more than two intervals of 11, so a blink still running would have added
    // telegrams.
    for (int tick = 0; tick < 30; ++tick)
        IdentifyBlinkTick();
    EXPECT_EQ(Front().size(), 1u) << "the blink stayed off";
}

// Offline every button of the page says that there is no bus, and nothing is sent or queued; the
// page shows the list the project holds instead of waiting for a scan.
TEST_F(GatewayPages, OfflineTheButtonsSayThereIsNoBusAndSendNothing)
{
    // -1 is the state that starts a read when the page shows online, so it proves here that being
    // offline prevents it.
    PutDevice<IPortFlashDeviceBJFData>(178, [](IPortFlashDeviceBJFData& gateway) { gateway.addressCount = -1; });
    ModuleIPortDevice* view = OpenDevice();
    ASSERT_NE(view, nullptr);
    ChoosePage(*view, kDaliPage);
    EXPECT_TRUE(link.tunnel.empty()) << "the page read the gateway offline";
    EXPECT_NE(view->dali.count->unitText, "<-->") << "the page waits for an answer that cannot come";
    struct Case {
        const char* name;
        std::function<void(ModuleIPortDevice&)> press;
    };
    // The numbers typed are valid ones. The notice must therefore come from the missing bus and
    // not from the check of the input, which shows T2097 instead.
    const Case cases[] = {
        {"Read", [](ModuleIPortDevice& v) { v.OnReadGearList(); }},
        {"a gateway command", [](ModuleIPortDevice& v) { v.OnDaliGatewayCommandButton(1); }},
        {"delete a short address", [](ModuleIPortDevice& v) { v.dali.deleteNumber->value("5"); v.OnDeleteShortAddressButton(); }},
        {"group membership",
         [](ModuleIPortDevice& v) {
             v.dali.groupNumber->value("1");
             v.dali.groupField->value("2");
             v.OnGroupMembershipButton();
         }},
        {"fade time", [](ModuleIPortDevice& v) { v.dali.fadeValue->value("3"); v.OnFadeButton(); }},
        {"level", [](ModuleIPortDevice& v) {
             v.dali.levelNumber->value("3");
             SelectChoiceValue(*v.dali.levelAction, 1);
             v.dali.levelAction->do_callback();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue.Clear();
        bool told = false;
        {
            ModalRobot robot({OkSeeing("T399", told)});
            c.press(*view);
            // Waits at most 50 times 0.02 s, about one second, and stops as soon as the notice has
            // been answered.
            for (int i = 0; i < 50 && !robot.Done(); ++i)
                Pump(0.02);
            EXPECT_TRUE(robot.Done()) << "no notice";
        }
        EXPECT_TRUE(told);
        EXPECT_TRUE(Deferred().empty());
        EXPECT_TRUE(Front().empty());
        EXPECT_TRUE(link.tunnel.empty());
    }
    CloseDeviceViews();
}

// ---- Colour mapping page ------------------------------------------------------------------------

TEST_F(GatewayPages, ColourMappingUsesTheRowsItsMappingDrives)
{
    PutDevice(178);
    ModuleIPortDevice* view = OpenDevice();
    ASSERT_TRUE(view->PageGroup(kColourPage)->visible());
    ColourMappingWidgets& colours = view->colours;
    EXPECT_EQ(colours.mapping->GetSelectedValue(), 255) << "a gateway without data has no mapping";
    for (int row = 0; row < kColourMappingRows; ++row) {
        KIVIndexChoice& choice = *colours.rows[static_cast<std::size_t>(row)];
        // The first four rows belong to the mapping and are hidden while there is none; the rows
        // from 4 on show in any case.
        EXPECT_EQ(choice.visible() != 0, row >= 4) << row;
        EXPECT_EQ(choice.GetSelectedValue(), 255) << row;
    }
    EXPECT_FALSE(view->changed);

    SelectChoiceValue(*colours.mapping, 0);
    colours.mapping->do_callback();
    // Gives rows 0 to 3 the values 2, 3, 4, 5 so that the change of mapping below has something to
    // keep and something to drop.
    for (int row = 0; row < 4; ++row)
        SelectChoiceValue(*colours.rows[static_cast<std::size_t>(row)], row + 2);
    SelectChoiceValue(*colours.rows[11], 15);
    SelectChoiceValue(*colours.mapping, 4);   // tunable white
    colours.mapping->do_callback();
    EXPECT_TRUE(view->changed);
    EXPECT_STREQ(colours.rows[0]->label(), "KIV T275 1|2 ->");
    EXPECT_STREQ(colours.rows[2]->label(), "KIV T275 3|4 ->");
    EXPECT_TRUE(colours.rows[0]->visible() && colours.rows[2]->visible());
    EXPECT_FALSE(colours.rows[1]->visible() || colours.rows[3]->visible());
    view->SaveContent(false);
    IPortExtSettingsRecord stored;
    LiveModel().GetIPortDeviceExtSettings(kGatewaySeg, kGatewayModule, 178, false, stored);
    // Byte 0 holds the mapping and byte r + 1 holds row r. Mapping 4 drives rows 0 and 2, so their
    // 2 and 4 are kept, while rows 1 and 3 lose their 3 and 5 and are stored as 255. Row 11 lands
    // in byte 12.
    EXPECT_EQ((std::vector<int>{stored[0], stored[1], stored[2], stored[3], stored[4], stored[12]}),
              (std::vector<int>{4, 2, 255, 4, 255, 15}));
    SelectChoiceValue(*colours.rows[11], 7);
    view->SaveContent(false);
    LiveModel().GetIPortDeviceExtSettings(kGatewaySeg, kGatewayModule, 178, false, stored);
    EXPECT_EQ(stored[12], 7) << "a second store takes the edits made after the first";

    // Mapping 1 uses row 0 alone, so the value 4 still in row 2 must be cleared too, not just
    // hidden.
    SelectChoiceValue(*colours.mapping, 1);
    colours.mapping->do_callback();
    EXPECT_STREQ(colours.rows[0]->label(), "KIV T275 1 ->");
    for (int row = 1; row < 4; ++row)
        EXPECT_EQ(colours.rows[static_cast<std::size_t>(row)]->GetSelectedValue(), 255) << row;
    EXPECT_EQ(colours.rows[11]->GetSelectedValue(), 7) << "the key rows keep their groups";
}

// ---- Radio devices page -------------------------------------------------------------------------

struct RadioEntry {
    std::uint32_t id;
    // Three bytes, highest first when written as text: 0xA51301 reads A5-13-01.
    std::uint32_t eep;
    std::uint16_t manufacturer;
};

// Writes the entries into the gateway's image as the device holds them.
void PutRadioEntries(IPortFlashBlockDeviceNWXData& gateway, const std::vector<RadioEntry>& entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Block 0 holds no entry, so entry i lies in block i + 1. There is room for five entries,
        // and each block must already have its full size because the bytes are written in place.
        std::vector<std::uint8_t>& e = gateway.blocks[i + 1].data;
        const RadioEntry& r = entries[i];
        for (int b = 0; b < 4; ++b)
            e[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(r.id >> (8 * b));
        // The byte order differs within an entry. The id is stored low byte first, so 0x0180A1B2
        // becomes B2 A1 80 01, the profile high byte first, so 0xA52001 becomes A5 20 01, and the
        // manufacturer again low byte first.
        e[4] = static_cast<std::uint8_t>(r.eep >> 16);
        e[5] = static_cast<std::uint8_t>(r.eep >> 8);
        e[6] = static_cast<std::uint8_t>(r.eep);
        e[7] = static_cast<std::uint8_t>(r.manufacturer);
        e[8] = static_cast<std::uint8_t>(r.manufacturer >> 8);
        // One bit per entry, so four entries set 0x0F. Bits already set are kept.
        gateway.usedEntries |= static_cast<std::uint8_t>(1u << i);
    }
    // An id of four FF bytes marks a free entry, so the remaining places of the five do not pass
    // for devices.
    for (std::size_t i = entries.size(); i < 5; ++i)
        std::fill(gateway.blocks[i + 1].data.begin(), gateway.blocks[i + 1].data.begin() + 4, std::uint8_t{0xFF});
}

// Opens the radio page on a gateway of type 5 with four stored entries. The third has no
// manufacturer, the fourth has id 0 and must not get a row, and the fifth place is free.
class RadioPage : public GatewayPages {
protected:
    ModuleIPortDevice* OpenRadio(std::array<std::uint8_t, 5> levels = {})
    {
        PutDevice<IPortFlashBlockDeviceNWXData>(5, [&](IPortFlashBlockDeviceNWXData& gateway) {
            PutRadioEntries(gateway, {{0x0180A1B2, 0xA52001, 0x42}, {0xFFFF0001, 0xA51301, 11}, {0x00000007, 0xF60201, 0}, {0, 0xF60201, 0}});
            // The five levels are kept apart in the model: the first four in answerWord, the fifth
            // in answerByte.
            std::copy_n(levels.begin(), 4, gateway.answerWord.begin());
            gateway.answerByte = levels[4];
        });
        ModuleIPortDevice* view = OpenDevice();
        if (view != nullptr)
            ChoosePage(*view, kRadioPage);
        return view;
    }
};

TEST_F(RadioPage, RowsNameEachRadioDeviceAndOfflineNothingCanBeSent)
{
    // Level 4 would show as 25 percent online, so the 0 expected below proves that the level is
    // held back and not just low.
    ModuleIPortDevice* view = OpenRadio({4, 4, 4, 4, 4});
    ASSERT_NE(view, nullptr);
    const RadioWidgets& radio = view->radio;
    struct Row {
        const char* id;
        const char* eep;
        const char* maker;
    };
    // A known profile shows its language text and an unknown one its number. An unknown
    // manufacturer shows as three hex digits, so 0x42 gives 042, and 0 leaves the cell empty.
    const Row rows[] = {{"0180A1B2", "T568", "042"}, {"FFFF0001", "EEP A5-13-01", "EnOcean GmbH"}, {"00000007", "T547", ""}};
    for (std::size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        const RadioRowWidgets& row = radio.rows[r];
        ASSERT_TRUE(row.row->visible());
        EXPECT_STREQ(row.id->label(), rows[r].id);
        EXPECT_STREQ(row.eep->label(), rows[r].eep);
        EXPECT_STREQ(row.manufacturer->label() != nullptr ? row.manufacturer->label() : "", rows[r].maker);
        EXPECT_FALSE(row.remove->active()) << "offline a device cannot be deleted";
        EXPECT_EQ(row.level->percent, 0) << "offline no level is shown";
    }
    EXPECT_FALSE(radio.rows[3].row->visible()) << "an entry of id 0 was never filled";
    EXPECT_FALSE(radio.rows[4].row->visible());
    EXPECT_FALSE(radio.read->active());
    EXPECT_FALSE(radio.teachIn->active());

    // The handlers are called directly, past the inactive buttons, so they have to check for the
    // bus themselves.
    view->ShowTeachInMessage(0);
    view->OnDeleteRadioDevice(0);
    view->StartTeachIn(3, true);
    EXPECT_TRUE(link.sent.empty()) << "offline nothing reaches the gateway";
    EXPECT_EQ(view->TeachInPopup(), nullptr);

    // The page's check box is the settings' byte 44.
    radio.teachInOption->value(1);
    radio.teachInOption->do_callback();
    EXPECT_TRUE(view->changed);
    view->SaveContent(false);
    IPortSettingsRecord stored;
    LiveModel().GetIPortDeviceSettings(kGatewaySeg, kGatewayModule, 5, false, stored);
    EXPECT_EQ(stored.flag1000, 1);
}

TEST_F(RadioPage, OnlineTheLevelsFollowTheGatewaysAnswer)
{
    gatewayOnline = true;
    ModuleIPortDevice* view = OpenRadio({3, 4, 7, 0, 0});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(OpenedTransfers(), (std::vector<std::pair<int, int>>{{5, 1}})) << "the levels are asked for";
    // The levels may arrive after the page has opened, so this waits up to about one second. Row 2
    // is watched because its level 7 must leave 0, while row 0 with level 3 stays at 0 even when
    // the answer is in.
    for (int i = 0; i < 100 && view->radio.rows[2].level->percent == 0; ++i)
        Pump(0.01);
    EXPECT_EQ(view->radio.rows[0].level->percent, 0);
    EXPECT_EQ(view->radio.rows[1].level->percent, 25);
    EXPECT_EQ(view->radio.rows[2].level->percent, 100);
    EXPECT_TRUE(view->radio.rows[0].remove->active());
    EXPECT_TRUE(view->radio.teachIn->active());

    // The request for the levels still holds the slot, and the read button would be refused
    // without this.
    EndTransfer();
    view->radio.read->do_callback();
    EXPECT_EQ(OpenedTransfers().back(), (std::pair<int, int>{5, 0})) << "the read button reads the list";
    EndTransfer();
    link.sent.clear();
    view->OnDeleteRadioDevice(1);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].record[9], 2);
    {
        auto lock = LiveModel().Lock();
        // The cast compares the id as an unsigned number, since 0xFFFF0001 has its top bit set.
        // The pool key checked next lets the answer find its way back to this view.
        EXPECT_EQ(static_cast<std::uint32_t>(GatewayModule().transferSlot->value), 0xFFFF0001u) << "the row's id";
        EXPECT_EQ(GatewayModule().transferOption, view->PoolKey());
    }
}

// Takes one teach-in through its states: started, list refreshed, followed up, reported by the
// gateway, closed by the user and refused. The slot is freed by hand wherever the next request is
// meant to go out, and left taken for the refusal at the end.
TEST_F(RadioPage, TeachInKeepsItsPopupAcrossAListRefreshUntilTheGatewayReports)
{
    gatewayOnline = true;
    ModuleIPortDevice* view = OpenRadio();
    ASSERT_NE(view, nullptr);
    EndTransfer();
    link.sent.clear();
    view->radio.teachInKind->value(3);
    view->OnStartTeachIn();
    EXPECT_EQ(OpenedTransfers(), (std::vector<std::pair<int, int>>{{5, 5}})) << "the fourth kind is sent as kind 5";
    // The pending kind is kept apart from the popup: closing the window later leaves it at 5,
    // while a report or a refused start sets it to -1.
    EXPECT_EQ(view->PendingTeachIn(), 5);
    Fl_Window* popup = view->TeachInPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->shown());
    EXPECT_EQ(popup->h(), 144);
    EndTransfer();
    const std::uint32_t key = view->PoolKey();
    // The event gets the pool key instead of the view, as the bus side knows nothing else of it.
    ShowDeviceRadioDevices(key);
    EXPECT_EQ(view->TeachInPopup(), popup) << "a refreshed list keeps the popup of kind 5";
    view->ShowPage(kRadioPage);
    EXPECT_EQ(view->TeachInPopup(), popup) << "so does showing the page again";

    Fl_Widget* followUp = FindByLabel(*popup, "T2267");
    ASSERT_NE(followUp, nullptr);
    EndTransfer();
    followUp->do_callback();
    EXPECT_EQ(link.sent.back().record[9], 6);
    EXPECT_EQ(view->TeachInPopup(), popup) << "a follow-up keeps the popup";

    bool seen = false;
    {
        // The robot must be waiting before the event is raised, because the call shows the notice
        // and returns after it has been answered.
        ModalRobot robot({OkSeeing("T1120", seen)});
        ShowDeviceTeachInMessage(key, 1);
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(view->TeachInPopup(), nullptr);
    EXPECT_EQ(view->PendingTeachIn(), -1);

    // The window's close box ends the popup and sends nothing; the gateway stays in its teach-in.
    EndTransfer();
    view->OnStartTeachIn();
    ASSERT_NE(view->TeachInPopup(), nullptr);
    const std::size_t sent = link.sent.size();
    // FLTK runs a window's callback when its close box is pressed, so this stands for the user
    // closing the popup.
    view->TeachInPopup()->do_callback();
    EXPECT_EQ(view->TeachInPopup(), nullptr);
    EXPECT_EQ(view->PendingTeachIn(), 5);
    EXPECT_EQ(link.sent.size(), sent);

    // A teach-in the gateway cannot take leaves no popup and nothing pending.
    view->StartTeachIn(3, true);
    // The teach-in started above was not ended, so its transfer still holds the slot and this
    // start is refused. The pending 5 must go as well, or the view would go on waiting for a
    // report.
    EXPECT_EQ(view->TeachInPopup(), nullptr) << "the transfer slot was still taken";
    EXPECT_EQ(view->PendingTeachIn(), -1);
}

// Raises the events of the bus side for a view that is gone. They carry a key that is looked up,
// so a late answer finds no view and must neither crash nor send.
TEST_F(RadioPage, EventsForAClosedViewReachNothing)
{
    gatewayOnline = true;
    ModuleIPortDevice* view = OpenRadio();
    ASSERT_NE(view, nullptr);
    const std::uint32_t key = view->PoolKey();
    const std::size_t sent = link.sent.size();
    CloseDeviceViews();
    // With the slot free, a request started by mistake would be sent and counted; a taken slot
    // would hide it.
    EndTransfer();
    ShowDeviceRadioDevices(key);
    ShowDeviceTeachInMessage(key, 2);
    RefreshDeviceBitTable(key);
    EXPECT_EQ(link.sent.size(), sent);
}

TEST(RadioDeviceText, EntriesLevelsAndProfiles)
{
    UseFixtureLanguageTexts();
    struct LevelCase {
        std::uint8_t level;
        int percent;
    };
    // The scale starts above 3 and rises by 25 percent a step: 4 gives 25, 5 gives 50, 7 gives
    // 100. Lower values stay at 0 and higher ones, up to 0xFF, at 100.
    for (const LevelCase c : {LevelCase{0, 0}, {3, 0}, {4, 25}, {5, 50}, {7, 100}, {0xFF, 100}})
        EXPECT_EQ(RadioLevelPercent(c.level), c.percent) << int(c.level);
    EXPECT_EQ(RadioEepText(0xA52001), "T568");
    EXPECT_EQ(RadioEepText(0xA51301), "EEP A5-13-01");
    EXPECT_EQ(RadioEepText(0xD50001), "T320");

    std::vector<std::uint8_t> list(294, 0xFF);
    EXPECT_EQ(ReadRadioDeviceEntry(list, 4).id, kFreeRadioEntry);
    // The fifth entry has its id in bytes 144 to 147 and its manufacturer in 152 and 153, both low
    // byte first, so 2A 01 reads as 0x12A.
    list[144] = 0x78;
    list[145] = 0x56;
    list[146] = 0x34;
    list[147] = 0x12;
    list[152] = 0x2A;
    list[153] = 0x01;
    const RadioDeviceEntry last = ReadRadioDeviceEntry(list, 4);
    EXPECT_EQ(last.id, 0x12345678u);
    EXPECT_EQ(last.manufacturer, 0x12A);
    // The first 100 bytes end before byte 144 where this entry starts, so the reader has to check
    // the length before it reads.
    EXPECT_EQ(ReadRadioDeviceEntry(std::span<const std::uint8_t>(list).first(100), 4).id, kFreeRadioEntry)
        << "an entry beyond a short list is free";
}

// ---- Device command and flash dump pages --------------------------------------------------------

TEST_F(GatewayPages, DeviceCommandRunsOnlyOnlineAndAfterYes)
{
    // The device reports its number in byte 4 of its image.
    PutDevice<IPortFlashDeviceData>(57, [](IPortFlashDeviceData& device) { device.blocks[0].data[4] = 42; });
    ModuleIPortDevice* view = OpenDevice();
    ChoosePage(*view, kCommandPage);
    ASSERT_TRUE(view->PageGroup(kCommandPage)->visible());
    EXPECT_STREQ(view->command.value->label(), "T2255 42");

    view->OnDeviceCommandButton();
    EXPECT_TRUE(link.sent.empty()) << "offline no question and no command";
    // Set while the view is open: the button asks for the bus state when it is pressed, not when
    // the page is built.
    gatewayOnline = true;
    // Both answers are given in turn and the records are compared afterwards as a whole, so an
    // answer that wrongly sends would add a second entry.
    for (const char* answer : {"T241", "T240"}) {
        ModalRobot robot({Click(answer)});
        view->OnDeviceCommandButton();
        EXPECT_TRUE(robot.Done());
    }
    EXPECT_EQ(OpenedTransfers(), (std::vector<std::pair<int, int>>{{57, 4}})) << "only the yes sends";
}

// A flash device whose block holds `length` bytes counting up from 0.
class FlashDumpPage : public GatewayPages {
protected:
    ModuleIPortDevice* OpenFlash(std::size_t length)
    {
        PutDevice(78);
        // Each byte equals its offset in the block, so a test can tell a kept byte from an edited
        // one by its value alone.
        DkqBlockRecord block{0x100000, std::vector<std::uint8_t>(length)};
        for (std::size_t i = 0; i < length; ++i)
            block.bytes[i] = static_cast<std::uint8_t>(i);
        LiveModel().SetIPortDeviceBlock(kGatewaySeg, kGatewayModule, 78, block);
        ModuleIPortDevice* view = OpenDevice();
        if (view != nullptr)
            ChoosePage(*view, kFlashDumpPage);
        return view;
    }
    // Reads the block from the model, not from the text field, so it shows what was really saved.
    static DkqBlockRecord Stored()
    {
        DkqBlockRecord block;
        LiveModel().GetIPortDeviceBlock(kGatewaySeg, kGatewayModule, 78, block);
        return block;
    }
};

TEST_F(FlashDumpPage, BlockShowsAsHexLinesOfThirtyTwoBytes)
{
    ModuleIPortDevice* view = OpenFlash(40);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->command.flashAddress->value(), "0x00100000");
    const std::string text = view->command.flashData->value();
    // Each byte takes three characters, two digits and a blank. 40 bytes give 120, plus one line
    // break after the first 32 bytes, at position 96. The second line starts with byte 32, which
    // is 20 in hex.
    EXPECT_EQ(text.size(), 121u);
    EXPECT_EQ(text.find('\n'), 96u);
    EXPECT_EQ(text.substr(97), "20 21 22 23 24 25 26 27 ");
    EXPECT_FALSE(view->changed);
    view->command.flashData->do_callback();
    EXPECT_TRUE(view->changed) << "an edit marks the view at once";

    EXPECT_EQ(FormatFlashDump({}), "");
    const std::string whole = FormatFlashDump(std::vector<std::uint8_t>(5000, 0xAB));
    // 5000 bytes fill 156 lines of 32 and start a 157th. The breaks stand between lines, so there
    // are 156 and none at the end.
    EXPECT_EQ(whole.size(), 5000u * 3 + 156) << "a long block is shown whole";
}

TEST_F(FlashDumpPage, EditedTextIsStoredBackIntoTheBlock)
{
    struct Case {
        const char* address;
        const char* data;
        std::uint32_t storedAddress;
        std::vector<std::uint8_t> head;   // the first bytes stored
        std::size_t count;
    };
    // Text that ends in a digit cuts the block there, so the first case keeps 3 bytes. A blank or
    // line break at the end keeps the rest, so byte 3 is still 3 in the second case. In the third,
    // 1ff keeps its low byte FF, the comma and the x only separate, and byte 2 stays. Addresses
    // follow the C prefixes: 010 is octal 8.
    const Case cases[] = {
        {"0x10", "01 02 0A", 16, {1, 2, 10}, 3},
        {"010", "01 02 0A ", 8, {1, 2, 10, 3}, 40},
        {"1048576", "1ff,x3\n", 0x100000, {0xFF, 3, 2}, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        ModuleIPortDevice* view = OpenFlash(40);
        ASSERT_NE(view, nullptr);
        view->command.flashAddress->value(c.address);
        view->command.flashData->value(c.data);
        // Setting the text from code runs no callback, so the view has to be marked as changed by
        // hand before it is saved.
        view->SetChanged(true);
        view->SaveContent(false);
        const DkqBlockRecord stored = Stored();
        EXPECT_EQ(stored.address, c.storedAddress);
        ASSERT_EQ(stored.bytes.size(), c.count);
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), stored.bytes.begin()));
        CloseDeviceViews();
    }
}

TEST(FlashDumpText, RunsNeverPassTheBuffer)
{
    std::array<std::uint8_t, 2> buffer{};
    // Four numbers meet a buffer of two: the parser stops when it is full, counts the two it
    // stored and leaves CC and DD alone. endsInRun tells the caller whether the text broke off in
    // a number, which decides above whether the block is cut.
    const ParsedFlashDump parsed = ParseFlashDump("AA BB CC DD", buffer);
    EXPECT_EQ(parsed.runs, 2u);
    EXPECT_TRUE(parsed.endsInRun);
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 2>{0xAA, 0xBB}));
    EXPECT_EQ(ParseFlashDump("", buffer).runs, 0u);
    EXPECT_FALSE(ParseFlashDump("12 ", buffer).endsInRun);
    EXPECT_EQ(ParseFlashAddress("0x10"), 16u);
    EXPECT_EQ(ParseFlashAddress("010"), 8u);
    EXPECT_EQ(ParseFlashAddress("300"), 300u);
    EXPECT_EQ(ParseFlashAddress(""), 0u);
}

TEST_F(FlashDumpPage, DiscardOfflineReloadsTheViewAndKeepsTheDevicesData)
{
    ModuleIPortDevice* view = OpenFlash(40);
    ASSERT_NE(view, nullptr);
    // Saved, this text would cut the block to one byte, so the 40 bytes found below show that
    // nothing was written.
    view->command.flashData->value("FF");
    view->command.flashData->do_callback();
    ASSERT_TRUE(view->changed);
    ASSERT_TRUE(view->QuerySave(0, 1));   // the user discards
    EXPECT_FALSE(view->changed);
    const DkqBlockRecord stored = Stored();
    EXPECT_EQ(stored.address, 0x100000u);
    ASSERT_EQ(stored.bytes.size(), 40u);
    EXPECT_EQ(stored.bytes[39], 39);
    std::uint32_t state = 0;
    // The return value is the type of the device in the slot. It must still be 78, as discarding
    // may reset the view but not take the device out of the project.
    EXPECT_EQ(GetIPortDeviceState(LiveModel(), kGatewaySeg, kGatewayModule, 0, state), 78);
    EXPECT_EQ(std::string(view->command.flashData->value()).size(), 121u) << "the view shows the project's block again";
}

// ---- Reachable through the page choice ----------------------------------------------------------

TEST_F(GatewayPages, EachGatewayPageOpensWithItsWidgets)
{
    struct Case {
        std::uint8_t type;
        int page;
        std::function<bool(const ModuleIPortDevice&)> built;
    };
    // visible_r() is true when the widget and all its parents are visible, so a widget that was
    // built on a hidden page does not pass.
    const Case cases[] = {
        {178, kDaliPage, [](const ModuleIPortDevice& v) { return v.dali.table != nullptr && v.dali.table->visible_r(); }},
        {178, kColourPage, [](const ModuleIPortDevice& v) { return v.colours.mapping->visible_r() != 0; }},
        {5, kRadioPage, [](const ModuleIPortDevice& v) { return v.radio.teachIn->visible_r() != 0; }},
        {57, kCommandPage, [](const ModuleIPortDevice& v) { return v.command.run->visible_r() != 0; }},
        {78, kFlashDumpPage, [](const ModuleIPortDevice& v) { return v.command.flashData->visible_r() != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        PutDevice(c.type);
        ModuleIPortDevice* view = OpenDevice();
        ASSERT_NE(view, nullptr);
        ChoosePage(*view, c.page);
        EXPECT_TRUE(c.built(*view));
        // Checks the other pages too, so a page left visible under the chosen one is noticed.
        for (int page = 0; page < kIPortDevicePages; ++page)
            EXPECT_EQ(view->PageGroup(page)->visible() != 0, page == c.page) << page;
        // The next case puts another type into the same slot, so the view of the old device has to
        // be gone before that.
        CloseDeviceViews();
    }
}

}  // namespace
