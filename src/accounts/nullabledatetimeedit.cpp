#include "accounts/nullabledatetimeedit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

NullableDateTimeEdit::NullableDateTimeEdit(QWidget *parent) : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    setMinimumDateTime(blank());
    // An empty special text would turn the feature off; a blank shows nothing.
    setSpecialValueText(QStringLiteral(" "));
    setDateTime(blank());
}

QDateTime NullableDateTimeEdit::blank()
{
    return QDateTime(QDate(1752, 9, 14), QTime(0, 0));
}

QVariant NullableDateTimeEdit::value() const
{
    return isBlank() ? QVariant() : QVariant(dateTime());
}

void NullableDateTimeEdit::setValue(const QVariant &value)
{
    const QDateTime dateTime = value.toDateTime();
    setDateTime(dateTime.isValid() ? dateTime : blank());
}

void NullableDateTimeEdit::stepBy(int steps)
{
    // Stepping from blank would start in 1752.
    if (isBlank())
        startFromToday();
    else
        QDateTimeEdit::stepBy(steps);
}

void NullableDateTimeEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (isBlank() && !text.isEmpty() && text.at(0).isDigit()) {
        // Typing over the blank starts from today's date, the year ready to be replaced.
        startFromToday();
        setSelectedSection(YearSection);
    } else if (!isBlank() &&
               (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
               lineEdit()->selectedText() == lineEdit()->text()) {
        setValue({}); // the whole date cleared: back to no value
        event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void NullableDateTimeEdit::mousePressEvent(QMouseEvent *event)
{
    const bool wasBlank = isBlank();
    QDateTimeEdit::mousePressEvent(event);
    // The pop-up opens on the editor's date; for a blank one show this month instead, without
    // choosing a date yet.
    QCalendarWidget *calendar = calendarWidget();
    if (wasBlank && calendar && calendar->isVisible()) {
        const QDate today = QDate::currentDate();
        calendar->setCurrentPage(today.year(), today.month());
    }
}

void NullableDateTimeEdit::startFromToday()
{
    setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
}
