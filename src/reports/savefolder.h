#pragma once

#include <QString>

// Where save dialogs (export, PDF) start: the folder the user last saved into, while it
// exists, else the user's documents folder; never the program's own folder.
class SaveFolder
{
public:
    // The file that keeps the last folder between runs; without one it lasts the run only.
    static void setStore(const QString &file);
    static QString start();
    // Called with the file just saved.
    static void remember(const QString &savedFile);
};
