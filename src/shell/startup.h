#pragma once

// Runs the whole program: guard, application object, title, main window, event loop and
// clean-up. Returns the process's exit code.
int runApplication(int argc, char *argv[]);
