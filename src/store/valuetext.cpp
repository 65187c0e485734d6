#include "store/valuetext.h"

#include "store/decimaltext.h"

#include <QDateTime>
#include <QLocale>

QString ValueText::format(FieldKind kind, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Currency: {
        // Exact text from a server is rounded as text, never through a double.
        if (value.typeId() == QMetaType::QString) {
            if (const auto decimal = DecimalText::parse(value.toString().trimmed()))
                return currency(*decimal);
        }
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

QString ValueText::currency(const QString &decimal)
{
    return DecimalText::grouped(DecimalText::rounded(decimal, 2), QLocale());
}

QString ValueText::currency(double value)
{
    // The C locale leaves out group separators unless asked for them.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}
