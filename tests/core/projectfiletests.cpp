// projectfiletests.cpp — project and template files: layout, round trip, templates, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "database/allmoduledata.h"
#include "tests/support/filesteprecorder.h"
#include "tests/support/filetext.h"
#include "database/projectproperties.h"
#include "tests/support/recordingui.h"
#include "tests/support/testfolders.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes with the lowest first: 7C 12 00 00 gives 0x127C = 4732. There is no bounds
// check, so `at + 3` has to lie inside the file.
std::uint32_t U32At(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
}

// The inverse of U32At, used to patch a saved file in place: 0x00FFFF99 is stored as 99 FF FF 00.
// The size of the file stays the same.
void PutU32At(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A plain function that can be given to SetBusConnectedQuery and makes the program look connected
// during a load.
bool ProjectConnected()
{
    return true;
}

// No segments, nothing loaded: what a failed load must leave.
void ExpectEmpty(AllModuleData& model)
{
    auto lock = model.Lock();
    // An ASSERT in a helper leaves only the helper; the calling test goes on and is still reported
    // as failed.
    for (int s = kFirstSegmentId; s <= kLastSegmentId; ++s)
        ASSERT_EQ(model.GetSegmentUnlocked(s), nullptr);
    EXPECT_TRUE(model.FlagsUnlocked() & ModelFlag::kEmpty);
    EXPECT_FALSE(model.FlagsUnlocked() & ModelFlag::kLoaded);
}

// Gives each test a folder, a project path and a recorder in place of the user interface. The
// tests share one pattern: fill a model, save it, check or patch the bytes, then load them into a
// fresh AllModuleData, so that nothing found there can stem from the model that was saved. What
// the program would show the user is counted in ui.shown.
struct ProjectFile : ::testing::Test {
    std::filesystem::path folder = MakeTestFolder("project");
    std::string path = (folder / "Haus.kve").string();
    RecordingUi ui;

    // The project properties are global and not part of the model, so values of an earlier test
    // would otherwise be saved into this one's file.
    void SetUp() override { projectProperties = ProjectProperties{}; }

    // Two segments: 7 (own) with two modules, components and an item still to write;
    // 5 with a placeholder coupler and one module.
    void FillTwoSegments(AllModuleData& model)
    {
        // Segment 7 is created before 5 on purpose: the file is expected to hold them by ascending
        // number, whatever the order of creation.
        model.SetOwnSegment(7);
        ASSERT_TRUE(model.CreateSegment(7, 0));
        ASSERT_TRUE(model.CreateSegment(5, 255));
        for (auto [s, m] : {std::pair{7, 10}, {7, 200}, {5, 30}})
            ASSERT_TRUE(model.CreateModule(s, m));
        // The segments and modules are created first; from here on the direct access through the
        // ...Unlocked calls needs the lock to be held.
        auto lock = model.Lock();
        ModuleData* a = model.GetModuleUnlocked(7, 10);
        a->items[0].status = ItemStatus::kReceived;
        // Byte 11, the 33, is the module type. It makes module 10 a coupler, which the project and
        // template loads below rely on.
        a->items[0].data = {0x7F, 0x10, 0x02, 0x03, 4, 5, 6, 0x16, 0x09, 0x01, 0, 33, 0, 0};
        a->items[1].status = ItemStatus::kEdited;                           // edited and written
        a->items[2].status = ItemStatus::kEdited | ItemStatus::kToWrite;    // still to write
        a->items[2].data[4] = 0x5A;
        a->items[300].status = ItemStatus::kNotPresent;
        a->password = {1, 2, 3, 4, 5};
        a->SetIPortDevice(1, 88);
        ModuleData* b = model.GetModuleUnlocked(7, 200);
        // Received and stale together, to see that only the first of the two is rewritten by a
        // save and load.
        b->items[57].status = ItemStatus::kReceived | ItemStatus::kStale;
        b->items[57].data[13] = 0x77;
        b->password = {9, 9, 9, 9, 9};
        SegmentData* seven = model.GetSegmentUnlocked(7);
        UnprogComponent component;
        component.bytes[0] = 255;
        component.bytes[5] = 0x42;
        // Two equal components; the second is looked at after loading, which also proves that the
        // first was read with its right length.
        seven->components = {component, component};
        model.GetModuleUnlocked(5, 30)->SetName("Flur");
    }
};

TEST_F(ProjectFile, EmptyProjectLayout)
{
    AllModuleData model;
    projectProperties.stepMode = -1;
    projectProperties.block[0] = 'K';
    // Set by hand, so that finding it false afterwards shows that the save cleared it.
    ui.projectChanged = true;
    ASSERT_TRUE(model.SaveProjectFile(path, "Installateur"));
    EXPECT_FALSE(ui.projectChanged) << "the modified mark goes";
    const Bytes file = ReadFileBytes(path);
    // A head of 56 bytes, the property block of 3000 and 419 item ids of 4 bytes: 4732 in all. The
    // other offsets in these tests follow from this, with the id table at 3056 and the first
    // segment at 4732.
    ASSERT_EQ(file.size(), 56u + 3000 + 419 * 4);
    EXPECT_EQ(file[0], 1);
    EXPECT_EQ(file[1], 1);
    // The user name starts at byte 9 and takes 12 characters here, so its closing zero is at 21.
    EXPECT_EQ(std::string(file.begin() + 9, file.begin() + 21), "Installateur");
    EXPECT_EQ(file[21], 0);
    EXPECT_EQ(file[44], 0) << "segment count";
    EXPECT_EQ(file[45], 0xFF) << "step mode -1";
    // The offset of the first segment. Without segments it equals the size of the file.
    EXPECT_EQ(U32At(file, 48), 4732u);
    EXPECT_EQ(U32At(file, 52), 419u);
    EXPECT_EQ(file[56], 'K');
    for (int i = 0; i < kItemCount; ++i) {
        const ItemCode& code = ItemTable[i];
        // Each id is the four code bytes of the item in table order, which lets a load match items
        // by id and not by position.
        const std::size_t at = 3056 + 4 * static_cast<std::size_t>(i);
        ASSERT_EQ((Bytes{file[at], file[at + 1], file[at + 2], file[at + 3]}),
                  (Bytes{code.command, code.subCommand, code.param1, code.param2}))
            << "item " << i;
    }
    // A save writes to a second file first, and that one must be gone after success.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // Wiped between save and load, so the values checked below can come only from the file.
    projectProperties = ProjectProperties{};
    AllModuleData loaded;
    ASSERT_TRUE(loaded.LoadProjectFile(path));
    EXPECT_EQ(loaded.GetFlags(ModelFlag::kEmpty | ModelFlag::kLoaded), ModelFlag::kLoaded);
    EXPECT_EQ(projectProperties.stepMode, -1);
    EXPECT_EQ(projectProperties.block[0], 'K');
    // Name and folder are not taken from stored text but follow from the path: "Haus.kve" gives
    // "Haus".
    EXPECT_EQ(projectProperties.name, "Haus");
    EXPECT_EQ(projectProperties.folder, folder.string());
}

TEST_F(ProjectFile, RoundTripRewritesStatusesAndDropsPasswords)
{
    AllModuleData model;
    FillTwoSegments(model);
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    const Bytes file = ReadFileBytes(path);
    EXPECT_EQ(file[44], 2);
    // Segment 5 comes first and is not the own one; its entry size covers its placeholder and module.
    EXPECT_EQ(U32At(file, 4732), 5u);
    // The size does not count the id and the size field themselves. It is 4 + 0 + 4 + 2 × 6737 =
    // 13482, and counted from 4740 this leads to 18222, which is where segment 7 begins.
    EXPECT_EQ(U32At(file, 4736), 4u + 0 + 4 + 2 * (8 + 6729));
    EXPECT_EQ(U32At(file, 4740), 0u) << "no components";
    EXPECT_EQ(U32At(file, 4744), 2u) << "module 30 and the placeholder";
    EXPECT_EQ(U32At(file, 4748), 30u);
    EXPECT_EQ(U32At(file, 4752), 6729u);
    const std::size_t placeholderEntry = 4748 + 8 + 6729;
    EXPECT_EQ(U32At(file, placeholderEntry), 255u);
    // A size of 0 marks the last entry of a list, for modules here and for segments below. A
    // reader must not take it for an empty entry.
    EXPECT_EQ(U32At(file, placeholderEntry + 4), 0u) << "the last module entry of a segment";
    const std::size_t segmentSeven = placeholderEntry + 8 + 6729;
    // The bit 0x8000 on top of the id marks the own segment, which is how the load finds 7 again.
    EXPECT_EQ(U32At(file, segmentSeven), 7u | 0x8000);
    EXPECT_EQ(U32At(file, segmentSeven + 4), 0u) << "the last segment entry";

    AllModuleData loaded;
    ASSERT_TRUE(loaded.LoadProjectFile(path));
    EXPECT_EQ(loaded.OwnSegment(), 7);
    auto lock = loaded.Lock();
    auto both = model.Lock();
    for (auto [s, m] : {std::pair{7, 10}, {7, 200}, {5, 30}, {5, 255}}) {
        SCOPED_TRACE(testing::Message() << s << "/" << m);
        const ModuleData* before = model.GetModuleUnlocked(s, m);
        const ModuleData* after = loaded.GetModuleUnlocked(s, m);
        ASSERT_NE(after, nullptr);
        // The item bytes must come back unchanged for every item, also for those without a status.
        // Only statuses and passwords are allowed to differ.
        for (int i = 0; i < kItemCount; ++i)
            ASSERT_EQ(after->items[i].data, before->items[i].data) << "item " << i;
        // The passwords set in FillTwoSegments are gone; a loaded module has all five bytes at
        // 0xFF.
        EXPECT_EQ(after->password, (ModulePassword{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_TRUE(after->flags & ModuleFlag::kNewData);
    }
    const ModuleData* a = loaded.GetModuleUnlocked(7, 10);
    // Received becomes "from file", since after a load the value is known from the project and not
    // from the module.
    EXPECT_EQ(a->items[0].status, ItemStatus::kFromFile);
    EXPECT_EQ(a->items[1].status, ItemStatus::kEdited | ItemStatus::kFromFile);
    // An item still to write keeps that mark and does not get kFromFile, unlike the edited and
    // written item above.
    EXPECT_EQ(a->items[2].status, ItemStatus::kEdited | ItemStatus::kToWrite);
    EXPECT_EQ(a->items[300].status, ItemStatus::kNotPresent);
    EXPECT_TRUE(a->flags & ModuleFlag::kHasItemsToWrite);
    ASSERT_NE(a->devices[1], nullptr);
    EXPECT_EQ(a->devices[1]->type, 88);
    EXPECT_EQ(loaded.GetModuleUnlocked(7, 200)->items[57].status, ItemStatus::kFromFile | ItemStatus::kStale);
    const SegmentData* seven = loaded.GetSegmentUnlocked(7);
    EXPECT_EQ(seven->components.size(), 2u);
    EXPECT_EQ(seven->components[1].bytes[5], 0x42);
    EXPECT_EQ(seven->couplerId, 10) << "module 10 is a segment coupler (type 33)";
    // Follows from item 2 of module 10, which is still to write. Work left open at saving is open
    // again after loading.
    EXPECT_TRUE(seven->flags & SegmentFlag::kProgrammingPending);
    EXPECT_FALSE(seven->flags & SegmentFlag::kPlaceholderCoupler);
    const SegmentData* five = loaded.GetSegmentUnlocked(5);
    EXPECT_EQ(five->couplerId, 255);
    EXPECT_TRUE(five->flags & SegmentFlag::kPlaceholderCoupler) << "the placeholder is a type-12 coupler";
    std::string name;
    EXPECT_TRUE(loaded.GetModuleUnlocked(5, 30)->GetName(name));
    EXPECT_EQ(name, "Flur");
}

TEST_F(ProjectFile, LoadingWhileConnectedKeepsTheOwnSegment)
{
    AllModuleData model;
    FillTwoSegments(model);
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    SetBusConnectedQuery(ProjectConnected);
    AllModuleData loaded;
    // Differs from the 7 stored in the file. Without a connection the load would take over the 7,
    // as the round trip shows.
    loaded.SetOwnSegment(5);
    const bool ok = loaded.LoadProjectFile(path);
    // Taken back before the first ASSERT, because a failing one would leave the test at once and
    // later tests would run as connected.
    SetBusConnectedQuery(nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(loaded.OwnSegment(), 5);
}

TEST_F(ProjectFile, StoredIdsAreMatchedToTheTable)
{
    AllModuleData model;
    ASSERT_TRUE(model.CreateSegment(9, 0));
    ASSERT_TRUE(model.CreateModule(9, 10));
    {
        auto lock = model.Lock();
        ModuleData* m = model.GetModuleUnlocked(9, 10);
        for (int i : {3, 4}) {
            m->items[i].status = ItemStatus::kReceived;
            m->items[i].data[2] = static_cast<std::uint8_t>(i);
        }
    }
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    Bytes file = ReadFileBytes(path);
    // Overwrites the id of item 3, at 3056 + 12 = 3068. The data of the item stays in the file,
    // but no item of the table claims it any more.
    PutU32At(file, 3056 + 4 * 3, 0x00FFFF99);   // an id this program does not know
    WriteFileBytes(path, file);
    AllModuleData loaded;
    ASSERT_TRUE(loaded.LoadProjectFile(path));
    auto lock = loaded.Lock();
    const ModuleData* m = loaded.GetModuleUnlocked(9, 10);
    EXPECT_EQ(m->items[3], ModuleItem{}) << "missing from the file: left reset";
    // The unknown id must not shift what follows: item 4 still gets its own data, marked with a 4.
    EXPECT_EQ(m->items[4].data[2], 4);
}

TEST_F(ProjectFile, TemplatesLoadIntoTheTemplateModule)
{
    AllModuleData model;
    FillTwoSegments(model);
    const std::string templatePath = (folder / "coupler.kve").string();
    ASSERT_TRUE(model.SaveTemplateFile(templatePath, "u", 7, 10));
    // The file written just before stays usable; the load below reads it.
    EXPECT_FALSE(model.SaveTemplateFile(templatePath, "u", 7, 11)) << "no such module";

    AllModuleData target;
    target.SetOwnSegment(6);
    ASSERT_TRUE(target.CreateSegment(6, 0));
    {
        auto lock = target.Lock();
        // Switched on beforehand, so the 0 after the load shows that loading a template turns it
        // off.
        target.automaticProgramming = 1;
    }
    ASSERT_TRUE(target.LoadTemplateFile(templatePath));
    auto lock = target.Lock();
    EXPECT_EQ(target.automaticProgramming, 0);
    // A template goes into module 1 of segment 128, apart from the segments of the project, and so
    // leaves real modules alone.
    const ModuleData* t = target.GetModuleUnlocked(128, 1);
    // Here kReceived stays beside kFromFile, while a project load keeps only the latter.
    EXPECT_EQ(t->items[0].status, ItemStatus::kReceived | ItemStatus::kFromFile);
    EXPECT_EQ(t->items[2].status, ItemStatus::kEdited | ItemStatus::kToWrite);
    EXPECT_EQ(t->items[2].data[4], 0x5A);
    EXPECT_EQ(t->identity.hardwareType, 33);
    // The template was saved from module 10, yet the template module keeps its own id 1. The
    // stored id only serves to name the coupler.
    EXPECT_EQ(t->moduleId, 1u);
    EXPECT_EQ(target.GetSegmentUnlocked(6)->couplerId, 10) << "a coupler template names the own segment's coupler";
    EXPECT_TRUE(target.FlagsUnlocked() & ModelFlag::kChanged);
}

TEST_F(ProjectFile, ATemplateNamesACouplerOnlyByAModuleId)
{
    AllModuleData model;
    FillTwoSegments(model);
    const std::string templatePath = (folder / "coupler.kve").string();
    ASSERT_TRUE(model.SaveTemplateFile(templatePath, "u", 7, 10));
    const Bytes good = ReadFileBytes(templatePath);
    // Behind the segment's id, size, component count and module count, four bytes each, so at
    // 4748.
    const std::size_t moduleEntry = 4732 + 16;
    ASSERT_EQ(U32At(good, moduleEntry), 10u);
    // 1 and 4 lie just below the valid module ids, 256 just above, and the last value is far out
    // of range. The template itself still loads each time, but none of them may become the coupler
    // of segment 6.
    for (std::uint32_t stored : {1u, 4u, 256u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(stored);
        Bytes file = good;
        PutU32At(file, moduleEntry, stored);
        WriteFileBytes(templatePath, file);
        AllModuleData target;
        target.SetOwnSegment(6);
        ASSERT_TRUE(target.CreateSegment(6, 0));
        ASSERT_TRUE(target.LoadTemplateFile(templatePath));
        auto lock = target.Lock();
        EXPECT_EQ(target.GetSegmentUnlocked(6)->couplerId, 0);
    }
}

TEST_F(ProjectFile, AProjectFileAsTemplateGivesItsLastModule)
{
    AllModuleData model;
    FillTwoSegments(model);
    {
        auto lock = model.Lock();
        // Module 200 is the last one in the file, since segment 7 follows 5 and 200 follows 10.
        // The value 0x31 identifies it after the load.
        model.GetModuleUnlocked(7, 200)->items[5].data[0] = 0x31;
    }
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    AllModuleData target;
    ASSERT_TRUE(target.LoadTemplateFile(path));
    auto lock = target.Lock();
    EXPECT_EQ(target.GetModuleUnlocked(128, 1)->items[5].data[0], 0x31);

    AllModuleData single;
    ASSERT_TRUE(single.CreateSegment(9, 0));
    ASSERT_TRUE(single.CreateModule(9, 12));
    ASSERT_TRUE(single.SaveProjectFile(path, "u"));
    const Bytes file = ReadFileBytes(path);
    // A single segment and a single module are the last of their lists at the same time, so both
    // sizes are 0 although data follows.
    EXPECT_EQ(U32At(file, 4736), 0u) << "one segment: size 0";
    EXPECT_EQ(U32At(file, 4752), 0u) << "one module: size 0";
}

TEST_F(ProjectFile, DamagedFilesFailCleanly)
{
    AllModuleData model;
    FillTwoSegments(model);
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    const Bytes good = ReadFileBytes(path);
    const std::size_t firstModule = 4748;
    struct Damage {
        const char* name;
        std::size_t at;
        std::uint32_t value;
    };
    // Each entry breaks one field of a good file. The offset 4736 is four bytes too far, and the
    // duplicate turns module 30 into 255, which the placeholder coupler already uses. The device
    // length lies inside the first module's data, behind its 8-byte entry head.
    const Damage damages[] = {
        {"format byte", 1, 2},
        {"id count", 52, 0x7FFFFFFF},
        {"first segment offset", 48, 4736},
        {"segment id", 4732, 4},
        {"component count", 4740, 1000000000},
        {"module count", 4744, 4000},
        {"module id below 5", firstModule, 3},
        {"module id above 255", firstModule, 256},
        {"duplicate module", firstModule, 255},
        {"device length", firstModule + 8 + 6704 + 10 + 1, 0xFFFF},
    };
    const std::string damaged = (folder / "damaged.kve").string();
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        Bytes file = good;
        // The fields differ in width: the format byte is one byte and the device length two.
        // Writing four bytes there would damage the neighbours too and hide which check refused
        // the file.
        if (d.at < 2)
            file[d.at] = static_cast<std::uint8_t>(d.value);
        else if (std::string(d.name) == "device length")
            file[d.at] = file[d.at + 1] = 0xFF;
        else
            PutU32At(file, d.at, d.value);
        WriteFileBytes(damaged, file);
        AllModuleData loaded;
        EXPECT_FALSE(loaded.LoadProjectFile(damaged));
        ExpectEmpty(loaded);
    }
    // Tries up to 97 lengths spread over the file, from 0 on and never the full size, so the cuts
    // fall into the head, the tables and the modules alike.
    for (std::size_t cut = 0; cut < good.size(); cut += good.size() / 97 + 1) {
        SCOPED_TRACE(cut);
        WriteFileBytes(damaged, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        AllModuleData loaded;
        EXPECT_FALSE(loaded.LoadProjectFile(damaged));
        ExpectEmpty(loaded);
        // Also the own segment must not be taken over from a file that breaks off later.
        EXPECT_EQ(loaded.OwnSegment(), 0);
        AllModuleData templ;
        EXPECT_FALSE(templ.LoadTemplateFile(damaged));
    }
    AllModuleData missing;
    EXPECT_FALSE(missing.LoadProjectFile((folder / "none.kve").string()));
    // The cut templates above have added no message either. Only the template file that does not
    // exist brings one, which the next count checks.
    EXPECT_EQ(ui.shown.size(), 0u) << "project loads report through their caller";
    EXPECT_FALSE(missing.LoadTemplateFile((folder / "none.kve").string()));
    EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(ProjectFile, AFailedSaveKeepsTheLastGoodFile)
{
    AllModuleData model;
    FillTwoSegments(model);
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    const Bytes before = ReadFileBytes(path);
    // Makes the model differ from the saved file; otherwise an overwritten file could look the
    // same as a kept one.
    ASSERT_TRUE(model.CreateModule(7, 11));
    bool saved = true;
    {
        // The bytes never reach the disk.
        FileStepRecorder recorder;
        // Lets the save fail at its last step before the data is certain to be on the disk. The
        // recorder lives only in this block, so the checks below work with normal file steps
        // again.
        recorder.failing = "fsync";
        saved = model.SaveProjectFile(path, "u");
    }
    // The half-finished second file is removed on failure as well and does not lie beside the
    // project.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_FALSE(saved);
    EXPECT_EQ(ui.shown.size(), 1u);
    // Compared byte by byte: the old project must not have been touched before the new one was
    // complete.
    EXPECT_EQ(ReadFileBytes(path), before);
    // The mark has to survive the failure, or the user could close the project without being asked
    // to save.
    EXPECT_TRUE(model.GetFlags(ModelFlag::kUnsaved)) << "still unsaved";
}

TEST_F(ProjectFile, TooManyComponentsAreNotWritten)
{
    AllModuleData model;
    ASSERT_TRUE(model.CreateSegment(9, 0));
    {
        auto lock = model.Lock();
        // Set directly in the model, past any check made when components are added, so the save
        // itself has to refuse the number.
        model.GetSegmentUnlocked(9)->components.resize(251);
    }
    EXPECT_FALSE(model.SaveProjectFile(path, "u"));
    // There was no project file before, and a refused save must not leave an empty or partial one.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ui.shown.size(), 1u);
}

TEST_F(ProjectFile, AFullSegmentReloads)
{
    AllModuleData model;
    ASSERT_TRUE(model.CreateSegment(5, 255));
    // Every module id in the range, and the placeholder 255 from CreateSegment on top. The load's
    // limit on the module count, which refuses 4000 above, must still let this largest segment
    // pass.
    for (int id = kFirstModuleId; id <= kLastModuleId; ++id)
        ASSERT_TRUE(model.CreateModule(5, id));
    ASSERT_TRUE(model.SaveProjectFile(path, "u"));
    AllModuleData loaded;
    ASSERT_TRUE(loaded.LoadProjectFile(path));
    EXPECT_TRUE(loaded.ModuleExists(5, 254));
    EXPECT_TRUE(loaded.ModuleExists(5, 255));
}

}  // namespace
