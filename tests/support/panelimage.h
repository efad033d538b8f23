// panelimage.h — random display key panel images for transfer tests.
#pragma once

#include <random>

#include "database/iport/displaykeypanel.h"

// Random page texts, extended-block parts and bitmaps, each kept within what the panel's block
// lengths allow, so a transfer of the image moves real block sets.
void RandomisePanel(IPortFlashBlockDeviceWKxBData& panel, std::mt19937& random);
