/*
 * Decides which exported values count as numbers and turns values into export text.
 */
#include "reports/exportvalue.h"

#include "store/accounttablemodel.h"

#include <QLocale>

bool ExportValue::toNumber(FieldKind kind, const QVariant &value, double *number)
{
    if (value.isNull())
        return false;
    bool ok = false;
    // Numbers from the driver convert directly; text converts only in currency columns, so " 12.50
    // " there becomes 12.5, while numeric-looking text elsewhere stays text.
    if (AccountTableModel::isNumericValue(value))
        *number = value.toDouble(&ok);
    else if (kind == FieldKind::Currency)
        *number = value.toString().trimmed().toDouble(&ok);
    // NaN and infinity are refused, so they are written as quoted text.
    return ok && qIsFinite(*number);
}

QString ExportValue::plainNumber(double number)
{
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

QString ExportValue::text(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return plainNumber(value.toDouble());
    return value.toString();
}

bool ExportValue::looksLikeFormula(const QString &text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}
