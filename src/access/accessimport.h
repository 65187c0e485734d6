#pragma once

#include "access/accessreader.h"
#include "access/importsummary.h"

#include <QString>
#include <QStringList>
#include <functional>

// Imports the old program's Access databases (and its Config files) into a program folder:
// both are converted to temporary files beside their targets and swapped in together, after
// the originals went to a backup folder; nothing is ever half-imported. Holds the folder's
// lock meanwhile.
class AccessImport
{
public:
    struct Sources
    {
        QString accounts;  // an Access file, or empty to leave the accounts database alone
        QString catalogue; // likewise
        QString configDir; // the old Config folder, or empty
    };

    // The old program's folder (with DATA and Config) or a folder holding the two files.
    // Throws AppError naming what is missing.
    static Sources locate(const QString &folder);

    explicit AccessImport(const QString &root);

    void setSources(const Sources &sources) { m_sources = sources; }
    // Without it, an import refuses to overwrite databases the folder already has.
    void setReplace(bool replace) { m_replace = replace; }
    // Imports tables whose rows read differ from the rows they declare (a stale count), listing
    // them in the summary; without it such a table refuses the import (RowCountMismatch).
    void setForceRowCounts(bool force) { m_forceRowCounts = force; }
    // Default: a 导入前 snapshot in backups/ beside DATA.
    void setBackupDir(const QString &dir) { m_backupDir = dir; }
    void setKeepGoing(AccessReader::KeepGoing keepGoing) { m_keepGoing = std::move(keepGoing); }
    void setProgress(std::function<void(const QString &)> progress)
    {
        m_progress = std::move(progress);
    }
    void setSilenceLimitMs(int ms) { m_silenceLimitMs = ms; }
    // The running program imports under the folder lock it holds already.
    void setLockHeld(bool held) { m_lockHeld = held; }

    // Throws AppError or ImportCancelled; the folder is then as it was.
    ImportSummary run();

    QString accountsTarget() const;
    QString catalogueTarget() const;

private:
    ImportSummary runLocked();
    void refuseExisting() const;
    QStringList configFiles() const;
    void convert(const QString &source, const QString &temp, ImportSummary &summary);

    QString m_root;
    Sources m_sources;
    bool m_replace = false;
    bool m_forceRowCounts = false;
    QString m_backupDir;
    AccessReader::KeepGoing m_keepGoing;
    std::function<void(const QString &)> m_progress;
    int m_silenceLimitMs = 60000;
    bool m_lockHeld = false;
};
