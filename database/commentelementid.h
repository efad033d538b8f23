// commentelementid.h — the ids under which a module element's comment lives, and the linked count of a key.
#pragma once

#include <cstdint>

#include "database/moduleareas.h"

// One byte of id; for ids 250, 251 and 252 the second byte belongs to the address too.
// Id 0 means "no element": it has no comment.
struct CommentElementId {
    std::uint8_t id = 0;
    std::uint8_t second = 0;

    friend bool operator==(const CommentElementId&, const CommentElementId&) = default;
};

// kind 1..15; n, a, b, c as the kind uses them (outputs, relays, keys of key tables, their
// sub-entries and commands ...). All arithmetic is modulo 256, as modules and files store it.
CommentElementId EncodeCommentElementId(int kind, int n, int a, int b, int c);

// The second commands of a key's list whose link flag is set, up to the first empty one.
int CountLinkedEntries(const KeyCommandList& list);
