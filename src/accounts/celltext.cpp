#include "accounts/celltext.h"

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>

QString CellText::format(FieldKind kind, const QVariant &value)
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

QString CellText::currency(double value)
{
    // The C locale leaves out group separators unless asked for them.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 2);
}

void CellText::setLineText(QLineEdit *edit, const QString &text)
{
    const bool tooLong = text.size() > edit->maxLength();
    edit->setReadOnly(tooLong);
    edit->setToolTip(tooLong
                         ? QStringLiteral("内容有 %1 个字符，超出编辑框能容纳的长度，只能查看。")
                               .arg(text.size())
                         : QString());
    edit->setText(text);
    edit->setProperty("shownText", edit->text());
}

bool CellText::lineChanged(const QLineEdit *edit)
{
    return edit->text() != edit->property("shownText").toString();
}
