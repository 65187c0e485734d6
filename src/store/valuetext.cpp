#include "store/valuetext.h"

#include <QDateTime>
#include <QLocale>

QString ValueText::format(FieldKind kind, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Currency: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? currency(number) : value.toString();
    }
    case FieldKind::DateTime: {
        const QDateTime dateTime = QDateTime::fromString(value.toString(), Qt::ISODate);
        return dateTime.isValid() ? dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                  : value.toString();
    }
    default:
        // The shortest exact text; the item view's own number format would round to 6 digits.
        return value.toString();
    }
}

QString ValueText::currency(double value)
{
    // The C locale leaves out group separators unless asked for them.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}
