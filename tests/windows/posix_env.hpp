// setenv and unsetenv for the unit tests built for Windows, on the C runtime's _putenv_s.
#pragma once
#include <cstdlib>

inline int setenv(const char *name, const char *value, int) { return _putenv_s(name, value); }
inline int unsetenv(const char *name) { return _putenv_s(name, ""); }
