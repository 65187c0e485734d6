#pragma once

#include <QObject>

class QLineEdit;

// A one-line editor refuses a paste holding tabs or line breaks, and says so: a block copied
// from the grid would otherwise land whole in one field, control characters and all.
class SingleLinePaste : public QObject
{
    Q_OBJECT

public:
    static void guard(QLineEdit *editor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
