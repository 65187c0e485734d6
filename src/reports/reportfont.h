#pragma once

#include <QFont>
#include <QString>

// The face reports print in. Its PDF text extracts as the characters written (the CJK faces the
// screen uses map some to look-alike radicals, so search and copy fail); it may differ from the
// screen's face.
class ReportFont
{
public:
    static QString family();
    static QFont font(qreal pointSize, bool bold = false);
};
