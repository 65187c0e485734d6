/*
 * Builds the plain-text report of a server copy: a line with the table, row and picture counts,
 * then a headed list of rewritten bank-list statements and a headed list of failing ones, each
 * list only when it is non-empty, all joined by newlines.
 */
#include "store/servercopysummary.h"

qint64 ServerCopySummary::totalRows() const
{
    qint64 rows = 0;
    // Summed in qint64 across all tables; an empty table list gives 0.
    for (const Table &table : tables)
        rows += table.rows;
    return rows;
}

QString ServerCopySummary::text() const
{
    QStringList lines;
    lines << QStringLiteral("已复制 %1 张表，%2 行，%3 张图片。")
                 .arg(tables.size())
                 .arg(totalRows())
                 .arg(pictures);
    if (!statementsRewritten.isEmpty()) {
        lines << QStringLiteral("改写的银行列表语句（%1 条）：").arg(statementsRewritten.size());
        for (const Statement &statement : statementsRewritten)
            lines << QStringLiteral("  %1：%2  →  %3")
                         .arg(statement.entry, statement.before, statement.after);
    }
    if (!statementsFailing.isEmpty()) {
        lines << QStringLiteral("在服务器上运行失败的银行列表语句（%1 条）：")
                     .arg(statementsFailing.size());
        for (const Statement &statement : statementsFailing)
            lines << QStringLiteral("  %1：%2（%3）")
                         .arg(statement.entry, statement.after, statement.error);
    }
    return lines.join(QLatin1Char('\n'));
}
