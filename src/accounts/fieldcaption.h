#pragma once

#include <QString>

class QLabel;

// A field's caption beside its editor: "name:", right-aligned against the editor. A name too
// long for the room is cut at its end with an ellipsis and shown whole in the tooltip, rather
// than cut at the panel's edge where its first characters would be lost.
class FieldCaption
{
public:
    // Sizes the label to its text, at least minWidth and at most room, right edge at right.
    static void place(QLabel *label, const QString &name, int right, int minWidth, int room);
};
