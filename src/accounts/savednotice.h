#pragma once

#include <QString>

class QWidget;

// Tells where a file was written, with a button that opens its folder.
class SavedNotice
{
public:
    static void show(QWidget *owner, const QString &path);
};
