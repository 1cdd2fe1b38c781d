/*
 * Hands out the version string fixed when this source was compiled.
 */
#include "report/engine_version.h"

#include "tagsift_version.h"

const char* EngineVersion() {
  return TAGSIFT_VERSION;
}
