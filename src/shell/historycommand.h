#pragma once

// velmora --history [--data DIR] [BANKCODE [INDEXID]]: the change history, oldest first, one
// tab-separated line a change, without a window and without the single-instance lock, so that
// it can be read while the program runs. Returns 0, or 1 (2 for bad arguments) with the reason
// on standard error.
class HistoryCommand
{
public:
    static bool isRequested(int argc, char *argv[]);
    static int run(int argc, char *argv[]);
};
