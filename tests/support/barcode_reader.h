// Barcodes read back from pictures with zbarimg (zbar-tools, `install-deps.sh --test`), so
// that a drawn barcode is checked by a real reader, not by our own idea of it.
#pragma once

#include <string>

// Whether zbarimg is installed; tests skip the reading without it.
bool HaveZbar();

// What zbarimg reads in a PNG picture (check characters included, no line end); empty when it
// reads nothing.
std::string ZbarRead(const std::string& Png);
