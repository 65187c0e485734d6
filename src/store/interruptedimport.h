#pragma once

#include <QString>

// What an import cut short leaves in a program folder, settled before the folder is used: a swap
// that reached its journal is finished or undone (FileSwap::recover), and the temporary files and
// half-made backup folders of one that did not are removed.
class InterruptedImport
{
public:
    // Returns what the user is told; empty when nothing was left. Throws AppError when a swap
    // can neither be finished nor undone.
    static QString settle(const QString &root);
};
