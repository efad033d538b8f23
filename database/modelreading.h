// modelreading.h — a module's answers over the locked model: items, I-Port answers, the change stamp, read completion and progress.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class AllModuleData;
enum class ItemAnswer;
struct Telegram;

// 0 items outstanding, 1 a device still reading, 2 complete or not being read.
int CheckModuleReadComplete(AllModuleData& model, int segment, int module);
// A module's answer for an item; the I-Port devices are read once its cascades are through.
ItemAnswer ReceiveItem(AllModuleData& model, int segment, int module, int item, std::span<const std::uint8_t> data);
// An answer the module sent in a form its item never takes: the item stays unread and the
// module's read fails.
void RefuseItemAnswer(AllModuleData& model, int segment, int module, int item);
// The items the module's read neither received nor found empty or absent, ascending.
std::vector<int> ItemsNotRead(AllModuleData& model, int segment, int module);
// True for the answer a diagnosis waits for.
bool HandleIPortAnswer(AllModuleData& model, int segment, int module, const Telegram& telegram);
// 0 in step with the project, -1 differs, 1 otherwise (also for a missing module).
int CheckChangeStamp(AllModuleData& model, int segment, int module, std::span<const std::uint8_t, 14> answer,
                     bool store);
// The progress bar of a module view: items and device blocks read, or requests sent while programming.
int GetProgressPercent(AllModuleData& model, int segment, int module);
