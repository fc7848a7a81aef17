// src/app/entry.cpp — the program's entry point; SDL's main shim wraps it where a platform needs one.
#include <SDL.h>

#include "app/main.hpp"

int main(int argc, char *argv[]) { return main_run(argc, argv); }
