#pragma once

#include "widgets/velmoraapplication.h"

#include <QTest>

// The main() of a test that drives windows: the program's own application object, so that what
// a handler lets escape is shown as the program shows it. Closing one window after another
// never quits it: each test ends its windows itself.
namespace TestMain {
template <typename Test> int runWindows(int argc, char *argv[])
{
    VelmoraApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
} // namespace TestMain

#define VELMORA_WINDOW_TEST_MAIN(Test)                                                             \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        return TestMain::runWindows<Test>(argc, argv);                                             \
    }
