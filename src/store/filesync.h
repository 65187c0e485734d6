#pragma once

#include <QString>

// Making what was written survive a power cut: file contents and the folder entries of renames.
class FileSync
{
public:
    static bool syncFile(const QString &path);
    static bool syncFolder(const QString &dir);
    // Puts temp in target's place in one step, replacing what target was.
    static bool replace(const QString &temp, const QString &target);
    // Copies source to target through a temporary file; target appears whole or not at all.
    static bool copyWhole(const QString &source, const QString &target, QString *error);
};
