// Settings persistence: the settings file TPropSaveFile and its store (no toolkit), and the
// form and control state controllers built on it.
#pragma once

#include "propsave/prop_save_file.h"
