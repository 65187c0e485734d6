#pragma once

// How runApplication ends once the window is closed, the window places saved, every database
// connection closed and every lock and socket let go.
enum class ApplicationEnd
{
    Return,     // tear everything down and return: for callers that go on in this process
    EndProcess, // end the process there: what is left is only memory and window-system
                // resources, which the system frees faster than taking the widgets apart
};

// Runs the whole program: guard, application object, title, main window, event loop and
// clean-up. Returns the process's exit code.
int runApplication(int argc, char *argv[], ApplicationEnd end = ApplicationEnd::Return);
