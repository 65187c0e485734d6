#pragma once

#include <QDateTime>
#include <QLineEdit>
#include <QVariant>

class QCalendarWidget;

// A date-time editor that takes a typed value as a whole ("2024-05-01 10:30:00", "2024/5/1",
// with or without seconds) and offers a calendar pop-up. It can hold no value: blank is NULL.
// Text that is no date stays as typed, for the field's check to refuse with a message.
class NullableDateTimeEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit NullableDateTimeEdit(QWidget *parent = nullptr);

    bool isBlank() const { return text().trimmed().isEmpty(); }
    QDateTime dateTime() const; // invalid when blank or not a date
    QVariant value() const;     // a null QVariant when blank, else the QDateTime
    void setValue(const QVariant &value);

    void showCalendar();
    QCalendarWidget *calendarWidget() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pick(const QDate &date);

    QCalendarWidget *m_calendar = nullptr;
};
