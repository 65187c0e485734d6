#pragma once

#include "store/apperror.h"
#include "store/fieldkind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A row that no longer holds what was read when its edit began, in a field the edit changes:
// another clerk changed or deleted it. Tells which values moved and says so in the words the clerk
// reads.
class RowConflict
{
public:
    struct Field
    {
        QString name;
        FieldKind kind = FieldKind::Other;
        QString declaredType;
    };

    // Whether a statement can tell the column's value from another by comparing it in SQL:
    // pictures and other bytes are left out.
    static bool isCompared(const Field &field, const QVariant &read);
    // Whether two raw values are one stored value (money 1.5 is 1.5000; bytes by content).
    static bool isSame(FieldKind kind, const QVariant &a, const QVariant &b);
    // "name：value" as the grid shows it, for each of the columns whose stored value is not the
    // one read.
    static QStringList differences(const QList<Field> &fields, const QList<int> &columns,
                                   const QList<QVariant> &read, const QList<QVariant> &stored);

    static AppError changed(const QStringList &differences);
    static AppError deleted();
};
