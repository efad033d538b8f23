// scanrequests.h — the requests of the bus scans: segment broadcast, identity requests and the module check.
#pragma once

#include <cstdint>

#include "protocol/commandcodes.h"
#include "protocol/telegram.h"

// Every component without an id answers an identity request to module 255 (78 FE); a module
// answers 78 FF with its serial-number answer. repeatable 0 lets the request end quietly when
// its answer time runs out.
void SendIdentityRequest(int segment, int module, int repeatable);
// 78 FF 00 with the identity item marked as requested, at the head of the queue.
void SendIdentityRequestWithAnswer(int segment, int module);
// Asks every id 5..254 of the segment without a known identity: only ids with a module record,
// unless allIds or the model's every-id search is on.
void SendIdentityRequestsToSegment(int segment, bool allIds);
// The identity request to group 3 of the segment, on its deferred list; for a segment given
// by id with a coupler id (0 = none) the coupler is asked directly too.
void SendGroupIdentityRequest(int segment, int coupler);
// Every segment coupler answers with its segment: group 3 of segment 3.
void SendSegmentBroadcast();
// Text block n of a module: 1-2 name, 3-5 comment, 6-7 change stamps, 8-92 comment store.
void SendModuleTextRequest(int segment, int module, int block);

// The check of a module already in the project after a scan met it: drops a module that never
// answered, and with `check` asks for its identity, name and change stamp where they are missing.
void CheckKnownModule(int segment, int module, bool check);
void CheckSegmentModules(int segment, bool check);
// The per-module follow-up of a finished module search; followUp 1 when no read scan follows.
void FinishSegmentSearch(int segment, int followUp);
