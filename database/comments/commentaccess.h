// commentaccess.h — element comments and group names over the locked model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "database/moduledata.h"

class AllModuleData;

// Element comments and group names, kept in a module's comment store; a group's name is
// the entry (253, group) in the store of the segment's coupler, group 0 read as 1. Getters
// give an empty text and true for a missing module, and cut the text to size - 1 bytes
// without splitting a character (size counts a terminator, as the callers' fields do).
// Each function takes the model mutex itself and must not be called with it held, except the
// ones whose names end in Unlocked, which expect the caller to hold it.
inline constexpr std::size_t kAnyTextSize = static_cast<std::size_t>(-1);
bool ReadCommentStore(AllModuleData& model, int segment, int module, std::span<std::uint8_t, kCommentStoreSize> buffer,
                      int& length);
// The comment of the element id (a byte pair, as commentelementid.h encodes an element); false
// when the store is not fully known.
bool GetCommentById(AllModuleData& model, int segment, int module, std::uint8_t id, std::uint8_t second,
                    std::string& utf8);
// An empty text deletes. False when the store has no room or is not fully known; true for a
// missing module. Marks no segment: the caller decides what the change means.
bool SetCommentById(AllModuleData& model, int segment, int module, std::uint8_t id, std::uint8_t second,
                    std::string_view utf8);
// The room left in the module's store, as the comment dialog offers it; 0 when missing.
int GetFreeCommentBytes(AllModuleData& model, int segment, int module);
// False at once for size 0; else false when the element has no place or the store is not known.
bool GetElementComment(AllModuleData& model, int segment, int module, int kind, int number, int sub, std::string& utf8,
                       std::size_t size = kAnyTextSize);
bool GetSubElementComment(AllModuleData& model, int segment, int module, int kind, int number, int sub, int third,
                          int fourth, std::string& utf8, std::size_t size = kAnyTextSize);
// An empty text deletes. A comment the store cannot take is reported to the user with the
// element's name (posted after the mutex is released).
void SetElementComment(AllModuleData& model, int segment, int module, int kind, int number, int sub,
                       std::string_view utf8);
void SetSubElementComment(AllModuleData& model, int segment, int module, int kind, int number, int sub, int third,
                          int fourth, std::string_view utf8);
// True with an empty name when the segment or its coupler is missing; false for size 0.
bool GetGroupNameUnlocked(const AllModuleData& model, int segment, int group, std::string& utf8,
                          std::size_t size = kAnyTextSize);
bool GetGroupName(AllModuleData& model, int segment, int group, std::string& utf8, std::size_t size = kAnyTextSize);
