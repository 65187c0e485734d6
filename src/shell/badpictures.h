#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The catalogue entries of one load whose pictures could not be read, told to the user once.
class BadPictures
{
public:
    void add(const QString &entry, const QString &reason);
    // One message naming every entry, the reader's own words as the detail; nothing when none.
    void report(QWidget *owner) const;

private:
    QStringList m_entries;
    QString m_reason;
};
