/*
 * Wraps the escaped text in a paragraph that keeps its spaces and line breaks.
 */
#include "widgets/plaintooltip.h"

QString PlainToolTip::of(const QString &text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}
