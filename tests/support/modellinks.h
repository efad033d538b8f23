// modellinks.h — the live project behind the telegram texts and the bus behind the model, as the
// program installs them; every test process starts with them in place.
#pragma once

void InstallLiveModelLinks();
