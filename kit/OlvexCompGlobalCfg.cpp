/*
 * Defines the process-wide configuration and passes component events to its hook; while no hook is
 * set, an event is dropped and Value stays unchanged.
 */
#include "kit/OlvexCompGlobalCfg.h"

TOlvexCompConfig OlvexCompConfig;

void DoOlvexCompGeneralEvent(void* Sender, int EventID, void* Param1, void* Param2,
                             TVariant& Value) {
  if (OlvexCompConfig.Global_OnOlvexCompGeneralEvent)
    OlvexCompConfig.Global_OnOlvexCompGeneralEvent(Sender, EventID, Param1, Param2, Value);
}

void DoOlvexCompGeneralEventSimple(void* Sender, int EventID) {
  TVariant Value(0);
  DoOlvexCompGeneralEvent(Sender, EventID, nullptr, nullptr, Value);
}
