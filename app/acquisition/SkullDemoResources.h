#pragma once

// The resources of the live skull demonstration: its menu (61) and the
// texts of its Start/Stop item.

#include "platform/win/Resources.h"

namespace calyra {

constexpr UINT IDM_SKULL_ANIMATION = 61;

constexpr UINT IDS_START = 1070;           // "&Start"
constexpr UINT IDS_SKULL_ANIMATION = 1195; // "3D Skull Animation"

enum : UINT {
    CM_SKULL_ANIMATION_START = 23593,
    CM_SKULL_ANIMATION = 23594,
    CM_SKULL_ANIMATION_STOP = 23595,
    CM_EDIT_ANIMATION_PRESET = 23596,
};

// Adds the menu and the "&Start" text.
void AddSkullDemoResources(win::ResourceModule& resources);

} // namespace calyra
