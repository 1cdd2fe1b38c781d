/*
 * Reports each new holder to the general event hook.
 */
#include "kit/xstrings_holder.h"

#include "kitcfg/OlvexCompGlobalCfg.h"

TxStringsHolder::TxStringsHolder(QObject* Owner) : QObject(Owner) {
  DoOlvexCompGeneralEventSimple(static_cast<QObject*>(this), geCreated);
}
