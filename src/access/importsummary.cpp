/*
 * Builds the textual report of an import from the public fields the importer fills. It starts with
 * one headline of table, row and picture counts, then one line per table. Then come the tables
 * taken despite a row-count mismatch, rewritten and failing bank-list statements, skipped queries
 * and copied configuration files. When a backup was made, it ends with where the backup is and how
 * to restore it. Lines are joined with newlines, with none after the last.
 */
#include "access/importsummary.h"

#include <QDir>
#include <QFileInfo>

// Sums the rows of all tables; 0 when there are none.
qint64 ImportSummary::totalRows() const
{
    qint64 rows = 0;
    for (const Table &table : tables)
        rows += table.rows;
    return rows;
}

QString ImportSummary::text() const
{
    QStringList lines;
    // Pictures are told only when there are some, and their OLE wrapping only when it was.
    QString done = QStringLiteral("导入完成：%1 个表，%2 行").arg(tables.size()).arg(totalRows());
    if (pictures > 0)
        done += QStringLiteral("，%1 张图片").arg(pictures);
    if (unwrappedPictures > 0)
        done += QStringLiteral("（其中 %1 张去掉了 OLE 包装）").arg(unwrappedPictures);
    lines << done + QStringLiteral("。");
    for (const Table &table : tables)
        lines << QStringLiteral("  表 %1 / %2：%3 行").arg(table.file, table.name).arg(table.rows);
    // The forced-count section is left out entirely when empty, while the statement, query and
    // configuration lines print even at zero.
    if (!rowCountsForced.isEmpty()) {
        lines << QStringLiteral("按 --force-row-counts 导入了行数与声明不符的表：%1 个")
                     .arg(rowCountsForced.size());
        for (const RowCount &table : rowCountsForced)
            lines << QStringLiteral("  表 %1 / %2：声明 %3 行，导入 %4 行")
                         .arg(table.file, table.table)
                         .arg(table.declared)
                         .arg(table.read);
    }
    lines << QStringLiteral("改写的银行列表语句：%1 条").arg(statementsChanged.size());
    for (const Statement &statement : statementsChanged) {
        lines << QStringLiteral("  %1：").arg(statement.entry);
        lines << QStringLiteral("    原：%1").arg(statement.before);
        lines << QStringLiteral("    新：%1").arg(statement.after);
    }
    lines << QStringLiteral("无法执行的银行列表语句：%1 条").arg(statementsFailing.size());
    for (const Statement &statement : statementsFailing)
        lines << QStringLiteral("  %1：%2（%3）")
                     .arg(statement.entry, statement.after, statement.error);
    // Skipped query names appear in parentheses only when there are some; with none, the line ends
    // at the count.
    lines << QStringLiteral("跳过的查询：%1 个%2")
                 .arg(queriesSkipped.size())
                 .arg(queriesSkipped.isEmpty() ? QString()
                                               : QStringLiteral("（%1）").arg(
                                                     queriesSkipped.join(QStringLiteral("、"))));
    lines << QStringLiteral("复制的配置文件：%1 个").arg(configFiles.size());
    // The restore command is given only the backup folder's last path component, not its full
    // path.
    if (!backupDir.isEmpty())
        lines << QStringLiteral("原文件备份在：%1（要撤销这次导入，在主窗口的“备份与恢复”中恢复"
                                "这个导入前的备份，或退出程序后运行 velmora --restore-backup %2）")
                     .arg(QDir::toNativeSeparators(backupDir), QFileInfo(backupDir).fileName());
    return lines.join(QLatin1Char('\n'));
}
