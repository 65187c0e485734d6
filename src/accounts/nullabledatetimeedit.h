#pragma once

#include <QDateTimeEdit>
#include <QVariant>

// A date-time editor with a calendar pop-up that can also hold no value: a NULL shows blank and
// stays NULL until the user sets a date. Blank is the editor's minimum, so dates before it cannot
// be entered.
class NullableDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT

public:
    explicit NullableDateTimeEdit(QWidget *parent = nullptr);

    static QDateTime blank();

    bool isBlank() const { return dateTime() == minimumDateTime(); }
    QVariant value() const; // a null QVariant when blank, else the QDateTime
    void setValue(const QVariant &value);

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void startFromToday();
};
