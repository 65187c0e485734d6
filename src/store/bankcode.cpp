/*
 * Refuses a bank code that is blank or that contains control or format characters, line or
 * paragraph separators, path separators or quotes, and gives the reason as a sentence for the
 * user.
 */
#include "store/bankcode.h"

#include "store/apperror.h"
#include "store/blanktext.h"

QString BankCode::problem(const QString &code)
{
    const QString shown = QLatin1Char('"') + code + QLatin1Char('"');
    if (BlankText::isBlank(code))
        return QStringLiteral("银行编码为空！");
    for (const QChar c : code) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return QStringLiteral("银行编码 %1 含有控制字符，不能使用！").arg(shown);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return QStringLiteral("银行编码 %1 含有路径分隔符，不能使用！").arg(shown);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            return QStringLiteral("银行编码 %1 含有引号，不能使用！").arg(shown);
    }
    // ".." is tested on the whole code after the loop, since no single character shows it; a lone
    // "." passes.
    if (code.contains(QLatin1String("..")))
        return QStringLiteral("银行编码 %1 含有“..”，不能使用！").arg(shown);
    return {};
}

void BankCode::check(const QString &code)
{
    const QString reason = problem(code);
    if (!reason.isEmpty())
        throw AppError(reason);
}
