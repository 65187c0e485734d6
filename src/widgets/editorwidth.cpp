/*
 * Works out a line editor's width for a count of wide characters: it measures the text, adds
 * QLineEdit's inner margins, then asks the style to grow that to a framed editor's size.
 */
#include "widgets/editorwidth.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// QLineEdit's own margin on either side of its text, and a pixel for the cursor at the end.
const int TextMargin = 2;
const int Cursor = 1;
} // namespace

int EditorWidth::forChineseCharacters(const QLineEdit *edit, int characters)
{
    const QFontMetrics metrics(edit->font());
    const QMargins margins = edit->textMargins();
    // For 4 characters: four times the width of 中, plus 4 for the inner margins, the text margins
    // and 1 for the cursor.
    const int text = metrics.horizontalAdvance(QString(characters, QChar(0x4E2D))) +
                     2 * TextMargin + margins.left() + margins.right() + Cursor;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // Frame width counts only when the editor has a frame.
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QSize size(text, metrics.height());
    // Only the width is used; the font height just gives the style a size to grow.
    return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, size, edit).width();
}
