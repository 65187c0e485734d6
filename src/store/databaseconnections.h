#pragma once

// The program's two named connections, accounts and catalogue, set up together.
class DatabaseConnections
{
public:
    static void create();
    // Both follow the data folder and velmora.ini as they are now, letting go of what they had
    // open; they reopen on first use. At start-up, on every engine switch and after the files
    // have been replaced; the session's undo list is emptied.
    static void configure();
    static void release();
};
