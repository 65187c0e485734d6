#pragma once

// velmora --import-access FOLDER [--replace] [--data DIR]: the administrator's import, run
// before any window exists and without a display. Prints progress and a summary; returns 0,
// or 1 with the reason on standard error.
class ImportCommand
{
public:
    static bool isRequested(int argc, char *argv[]);
    static int run(int argc, char *argv[]);
};
