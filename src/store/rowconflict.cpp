/*
 * Compares the values read when an edit began with the values stored now. It lists the columns
 * that differ, formatted for the clerk, and builds the two conflict errors. differences relies on
 * isSame. isCompared decides separately which columns a statement can compare in SQL.
 */
#include "store/rowconflict.h"

#include "store/decimaltext.h"
#include "store/valuetext.h"

namespace {
// A long row's list stays readable in a message box.
constexpr int ShownDifferences = 12;
} // namespace

bool RowConflict::isCompared(const Field &field, const QVariant &read)
{
    // Bytes that were read are never compared, whatever type the column declares.
    if (read.typeId() == QMetaType::QByteArray)
        return false;
    const QString type = field.declaredType.trimmed().toUpper();
    static const QStringList binary{QStringLiteral("BYTEA"), QStringLiteral("OLE"),
                                    QStringLiteral("IMAGE"), QStringLiteral("LONGBINARY")};
    // The type is trimmed and upper-cased first. Any type containing BLOB is excluded, while the
    // other binary names must match exactly, so " bytea" is excluded.
    return !type.contains(QLatin1String("BLOB")) && !binary.contains(type);
}

bool RowConflict::isSame(FieldKind kind, const QVariant &a, const QVariant &b)
{
    // Null equals only null. A null and an empty string differ.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    // Money is compared as decimal text, so 1.5 and "1.5000" match. If either value does not
    // convert, the code falls back to comparing plain text.
    if (kind == FieldKind::Currency) {
        const std::optional<QString> first = DecimalText::fromValue(a);
        const std::optional<QString> second = DecimalText::fromValue(b);
        if (first && second)
            return *first == *second;
    }
    return a.toString() == b.toString();
}

QStringList RowConflict::differences(const QList<Field> &fields, const QList<int> &columns,
                                     const QList<QVariant> &read, const QList<QVariant> &stored)
{
    QStringList lines;
    for (int column : columns) {
        // Out-of-range columns are skipped. A read list that is too short gives an invalid value,
        // which counts as null.
        if (column < 0 || column >= fields.size() || column >= stored.size())
            continue;
        const Field &field = fields.at(column);
        const QVariant before = read.value(column);
        if (isSame(field.kind, before, stored.at(column)))
            continue;
        const QVariant now = stored.at(column);
        lines << field.name + QStringLiteral("：") +
                     (now.isNull()                            ? QStringLiteral("（空）")
                      : now.typeId() == QMetaType::QByteArray ? QStringLiteral("（图片已更换）")
                                                              : ValueText::format(field.kind, now));
    }
    return lines;
}

AppError RowConflict::changed(const QStringList &differences)
{
    // For example, 15 differences show the first 12 plus a line saying 3 more.
    QStringList shown = differences.mid(0, ShownDifferences);
    if (differences.size() > ShownDifferences)
        shown << QStringLiteral("……另有 %1 项").arg(differences.size() - ShownDifferences);
    return AppError(QStringLiteral("这条记录已被其他电脑修改，您的修改没有保存。\n"
                                   "您修改的这些项现在保存的是：\n%1\n"
                                   "您输入的内容仍然保留：再次保存将覆盖上面的内容，按 Esc "
                                   "放弃您的修改。")
                        .arg(shown.join(QLatin1Char('\n'))),
                    {}, AppError::Kind::ChangedElsewhere);
}

AppError RowConflict::deleted()
{
    return AppError(QStringLiteral("这条记录已在其他电脑上删除，您的修改无法保存。按 Esc "
                                   "放弃修改。"),
                    {}, AppError::Kind::DeletedElsewhere);
}
