/*
 * Line edit for a date-time that may be blank, with the text itself as the value. The text is read
 * with FieldInput's date-time parsing and written with dateTimeText. A trailing arrow action, F4
 * or Alt+Down opens a calendar popup, made on first use, that sets the day. Up and Down step by
 * days.
 */
#include "accounts/nullabledatetimeedit.h"

#include "accounts/fieldinput.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

NullableDateTimeEdit::NullableDateTimeEdit(QWidget *parent) : QLineEdit(parent)
{
    QAction *calendar =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("CalendarAction"));
    calendar->setToolTip(QStringLiteral("日历"));
    connect(calendar, &QAction::triggered, this, &NullableDateTimeEdit::showCalendar);
}

QDateTime NullableDateTimeEdit::dateTime() const
{
    const auto parsed = FieldInput::parse(FieldInput::Kind::DateTime, text());
    // Blank or unreadable text gives an invalid QDateTime.
    return parsed ? parsed->toDateTime() : QDateTime();
}

QVariant NullableDateTimeEdit::value() const
{
    const QDateTime parsed = dateTime();
    // Invalid becomes a null QVariant, so blank and unreadable text both read as NULL.
    return parsed.isValid() ? QVariant(parsed) : QVariant();
}

void NullableDateTimeEdit::setValue(const QVariant &value)
{
    const QDateTime dateTime = value.toDateTime();
    // A null or non-date-time value clears the text.
    setText(dateTime.isValid() ? FieldInput::dateTimeText(dateTime) : QString());
}

void NullableDateTimeEdit::showCalendar()
{
    // The popup is created once as the edit's child and reused afterwards.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(QStringLiteral("CalendarPopup"));
        connect(m_calendar, &QCalendarWidget::clicked, this, &NullableDateTimeEdit::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &NullableDateTimeEdit::pick);
    }
    const QDateTime shown = dateTime();
    // Blank or unreadable text opens the calendar on today.
    const QDate day = shown.isValid() ? shown.date() : QDate::currentDate();
    m_calendar->setSelectedDate(day);
    m_calendar->setCurrentPage(day.year(), day.month());
    m_calendar->adjustSize();
    // The popup is a top-level window, so it is placed in global coordinates under the edit's
    // bottom-left corner.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void NullableDateTimeEdit::pick(const QDate &date)
{
    // The day changes; a time already there stays.
    const QDateTime shown = dateTime();
    // With no readable time shown, the picked day starts at midnight.
    setValue(QDateTime(date, shown.isValid() ? shown.time() : QTime(0, 0)));
    if (m_calendar)
        m_calendar->hide();
    setFocus();
}

void NullableDateTimeEdit::keyPressEvent(QKeyEvent *event)
{
    const bool up = event->key() == Qt::Key_Up;
    if ((up || event->key() == Qt::Key_Down) && event->modifiers() == Qt::NoModifier) {
        // Stepping goes by days, from today when there is no date yet.
        const QDateTime shown = dateTime();
        // When isBlank holds, the value becomes today at midnight. Otherwise a readable value
        // moves one day, e.g. 2024-05-01 10:30:00 with Up becomes 2024-05-02 10:30:00. Unreadable
        // text stays as it is, and the key is consumed either way.
        if (isBlank())
            setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        else if (shown.isValid())
            setValue(shown.addDays(up ? 1 : -1));
        event->accept();
        return;
    }
    // Plain Up and Down were taken above, so only Alt+Down reaches this test.
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier)) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
