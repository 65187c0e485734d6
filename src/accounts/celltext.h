#pragma once

#include "store/fieldkind.h"

#include <QString>
#include <QVariant>

class QLineEdit;

// How the account grid shows a stored value, and what a copy of its cells carries.
class CellText
{
public:
    static QString format(FieldKind kind, const QVariant &value);
    // "###,###,###0.00": grouped, two decimals, with the locale's separators.
    static QString currency(double value);

    // A cell paints at most this many characters: more than the widest column shows, and laying
    // out a megabyte of text on every repaint would stall the grid.
    static constexpr int MaxShownLength = 1024;
    // Puts a value into a single-line editor. One longer than the editor holds is shown read-only,
    // so that an edit cannot store it cut short.
    static void setLineText(QLineEdit *edit, const QString &text);
    // Whether the user changed what setLineText() put there: an editor left as it was writes
    // nothing back.
    static bool lineChanged(const QLineEdit *edit);
};
