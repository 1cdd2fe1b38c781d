// propsave/ holds the settings file and its store, with no Qt (they may depend on platform/ and
// kitcfg/ only), and the form and control state controllers in the *_qt files, which may use
// Qt and kit/ as well. The engine never depends on propsave/.
//
// Settings persistence: the settings file TPropSaveFile and its store (no toolkit), and the
// form and control state controllers built on it.
#pragma once

#include "propsave/prop_save_file.h"
