// The component library's process-wide configuration record and its general event hook.
// Toolkit-free: the engine and the settings file fire the hook and register here; the Qt kit
// fills the colours from the active style at start-up.
#pragma once

#include <functional>

#include "platform/variant.h"

// Sender, event id, two object parameters, in/out value.
using TOlvexCompGeneralEvent =
    std::function<void(void* Sender, int EventID, void* Param1, void* Param2, TVariant& Value)>;

// Ids fired by every library component.
enum : int { geCreated = 1101, geLoaded = 1102 };

struct TOlvexCompConfig {
  // Object references are untyped here; their users cast them back.
  void* Global_PropSaveFile = nullptr;
  TOlvexCompGeneralEvent Global_OnOlvexCompGeneralEvent;
};

extern TOlvexCompConfig OlvexCompConfig;

void DoOlvexCompGeneralEvent(void* Sender, int EventID, void* Param1, void* Param2,
                             TVariant& Value);
void DoOlvexCompGeneralEventSimple(void* Sender, int EventID);
