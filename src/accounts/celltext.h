#pragma once

#include <QString>

class QLineEdit;

// The account grid's cells as text in a line editor. A value becomes text with ValueText.
class CellText
{
public:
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
