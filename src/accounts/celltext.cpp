/*
 * Fills a line editor with a cell's text and later tells whether the user altered it, by comparing
 * the editor's text against a stored copy.
 */
#include "accounts/celltext.h"

#include <QLineEdit>

void CellText::setLineText(QLineEdit *edit, const QString &text)
{
    const bool tooLong = text.size() > edit->maxLength();
    edit->setReadOnly(tooLong);
    edit->setToolTip(tooLong
                         ? QStringLiteral("内容有 %1 个字符，超出编辑框能容纳的长度，只能查看。")
                               .arg(text.size())
                         : QString());
    edit->setText(text);
    // The editor's own text is stored, not the argument, so that lineChanged() compares two texts
    // the editor has held.
    edit->setProperty("shownText", edit->text());
}

bool CellText::lineChanged(const QLineEdit *edit)
{
    return edit->text() != edit->property("shownText").toString();
}
