#include "accounts/fieldcaption.h"

#include <QFontMetrics>
#include <QLabel>

void FieldCaption::place(QLabel *label, const QString &name, int right, int minWidth, int room)
{
    const QString colon = QStringLiteral(":");
    const QFontMetrics metrics(label->font());
    QString text = name + colon;
    QString tip;
    if (metrics.horizontalAdvance(text) > room) {
        text = metrics.elidedText(name, Qt::ElideRight, room - metrics.horizontalAdvance(colon)) +
               colon;
        tip = name;
    }
    label->setText(text);
    label->setToolTip(tip);
    const int width = qBound(minWidth, metrics.horizontalAdvance(text), room);
    label->setGeometry(right - width, label->y(), width, label->height());
}
