// The version of the engine library a program runs with, which may be newer than the headers
// it was built against.
#pragma once

// "MAJOR.MINOR.PATCH"; a static string.
const char* EngineVersion();
