/*
 * Keeps the folder that save dialogs start in. It is held for the run in a file-level string and,
 * when a store file is set, also in an INI settings file.
 */
#include "reports/savefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString Key = QStringLiteral("Save/LastFolder");
QString g_store;
QString g_last;
} // namespace

void SaveFolder::setStore(const QString &file)
{
    g_store = file;
    // The folder is cleared first, so switching to no store, or to a store without the key,
    // forgets the previous folder.
    g_last.clear();
    if (!g_store.isEmpty())
        g_last = QSettings(g_store, QSettings::IniFormat).value(Key).toString();
}

QString SaveFolder::start()
{
    // A remembered folder is used only while it is still a directory. Otherwise the documents
    // folder is used, or the home folder when that is missing too.
    if (!g_last.isEmpty() && QFileInfo(g_last).isDir())
        return g_last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void SaveFolder::remember(const QString &savedFile)
{
    // The folder is stored as an absolute path, so a relative file name still records a usable
    // folder.
    g_last = QFileInfo(savedFile).absolutePath();
    if (!g_store.isEmpty())
        QSettings(g_store, QSettings::IniFormat).setValue(Key, g_last);
}
