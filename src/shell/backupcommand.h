#pragma once

// velmora --list-backups [--data DIR] and velmora --restore-backup NAME [--data DIR]: the
// snapshots of the local files without a window or a display. A restore is refused while the
// program (or an import) uses the folder. Returns the exit code: 0, or 1 with the reason on
// standard error.
class BackupCommand
{
public:
    static bool isRequested(int argc, char *argv[]);
    static int run(int argc, char *argv[]);
};
