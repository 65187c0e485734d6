#pragma once

// What every benchmark sets up around the program: a throw-away program folder, and no message
// box, since a box in a timed run means something failed.
#include "widgets/messages.h"

#include <QDir>
#include <QMessageBox>
#include <QString>

// The folders the program expects under its base folder; returns where the accounts file goes.
inline QString makeProgramFolder(const QString &base)
{
    QDir(base).mkpath(QStringLiteral("DATA"));
    QDir(base).mkpath(QStringLiteral("Config"));
    return QDir(base).filePath(QStringLiteral("DATA/myDB.mdb"));
}

inline void refuseMessages()
{
    Messages::setHook([](QMessageBox &box) {
        qFatal("unexpected message: %s %s", qPrintable(box.text()),
               qPrintable(box.informativeText()));
        return QMessageBox::Ok;
    });
}
