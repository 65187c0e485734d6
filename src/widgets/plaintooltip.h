#pragma once

#include <QString>

// A tool tip that shows its text as written: Qt takes a tip that looks like markup for rich
// text, so a stored name holding "<b>" would come out bold.
class PlainToolTip
{
public:
    static QString of(const QString &text);
};
