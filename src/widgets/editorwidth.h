#pragma once

class QLineEdit;

// How wide a line editor must be to show a number of characters in its own font, frame and
// margins included, the way the editor itself measures its size.
class EditorWidth
{
public:
    // Wide characters: the width of a Chinese character (中) counts for each.
    static int forChineseCharacters(const QLineEdit *edit, int characters);
};
