// readbuilders.h — requests that read a module's items, and the two passes that read a whole module.
#pragma once

#include <cstdint>

// Every builder runs on any bus thread; it takes the model mutex only for short look-ups and
// never holds it across a queue call. A segment argument of 0 or the own segment id addresses
// the own segment.

// Transponder code pair n / 2 (78 E9 n).
void SendTransponderCodeRequest(int segment, int module, int n);
// Key `keyCode` (1-8, 0x81-0x88) of key table code `tableCode` (FF..F6 for tables 0..9).
void SendKey(int segment, int module, int tableCode, int keyCode);
// Scene `scene` of light-scene table `table`; table 0x90 asks for the scene mask.
void SendLightScene(int segment, int module, int table, int scene);
// Logs the modules in with the light-scene read as the action that waits for the login.
// segment -1: every present module of every answering segment; module -1: every present module
// of the segment.
void SendStartLightScene(int segment, int module);
// Asks every module of the segment that awaits its change stamp (and is not being read) for it.
void SendSegmentLastUpdate(int segment);

// Sends the request of item `item` when it is to be requested; false when it is not. The
// threshold and key-mask requests depend on the firmware date `firmware`.
bool RequestItem(int segment, int module, int item, std::int32_t firmware);
// The read cascades' next requests: keys, texts, T-port mapping, transponder codes.
void ContinueReadCascades(int segment, int module);
// Pass 0 asks for the identity, names and change stamps and logs the module in; the login runs
// pass 1, which asks for every item the module has and then posts the read-complete poller.
void SendRequestAllData(int segment, int module, int pass);
