#pragma once

#include "store/apperror.h"

#include <QString>

class QSqlError;

// Turns what the driver or the file system reports into an error the user can read: a sentence
// in Chinese saying what did not happen, with the raw report kept as detail.
class StoreFault
{
public:
    static QString diskFullText();
    static QString readOnlyText();
    static QString busyText();
    static QString missingFileText(const QString &file);
    static QString damagedText(const QString &file);
    static QString missingTableText(const QString &table);
    static QString missingColumnText(const QString &column);
    static QString refusedText();
    static QString otherText();
    static QString conflictText();

    // A failed statement; file is the database it ran on (it names a missing or damaged file).
    static AppError fromSql(const QSqlError &error, const QString &file = {});
    static AppError::Kind kindOf(const QSqlError &error);
    // A file that could not be written; otherText is the sentence for reasons other than a full
    // disk or a read-only file.
    static AppError fromFileWrite(const QString &path, const QString &errorString,
                                  const QString &otherText);

    // Why a file could not be written, in a few words for the middle of a sentence: the disk is
    // full, the folder is read-only, else what the system said (never nothing).
    static QString writeReason(const QString &path, const QString &errorString);

    // Whether the program may write the file and create files beside it (SQLite's journal).
    static bool isWritable(const QString &file);

private:
    static QString objectOf(const QString &driverText, const QString &prefix);
};
