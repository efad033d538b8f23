// itemreceive.h — a request to a module that used up its repeats, over the locked model.
#pragma once

#include <cstdint>

class AllModuleData;
struct Telegram;

// A request that used up its repeats; true when the module's read state changed.
bool HandleRequestTimeout(AllModuleData& model, int segment, int module, std::uint8_t command, std::uint8_t data0,
                          const Telegram& telegram);
