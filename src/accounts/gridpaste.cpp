/*
 * Splits pasted text into lines of cells, then checks the block's size against the rows and
 * columns available. Every cell is parsed with its column's input kind before all values go to the
 * model in one writeBlock call. Any failure returns a message instead.
 */
#include "accounts/gridpaste.h"

#include "accounts/editorvalue.h"
#include "accounts/fieldinput.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"

#include <QHash>
#include <QMap>

QList<QStringList> GridPaste::cells(const QString &text)
{
    // Starts with one empty line, so text with no break still yields a line.
    QList<QStringList> lines{{}};
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a doubled quote is one literal quote, and a single quote ends the
            // quoting.
            if (c != QLatin1Char('"'))
                cell += c;
            else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                cell += text.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"') && cell.isEmpty()) {
            // A quote opens quoting only at a cell's start; later in a cell it is kept as text.
            quoted = true;
        } else if (c == QLatin1Char('\t')) {
            lines.last() << std::exchange(cell, {});
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // CR LF counts as one line break.
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines.last() << std::exchange(cell, {});
            lines.append(QStringList());
        } else {
            cell += c;
        }
    }
    // "a\tb\n" ends with an empty line and an empty cell, which is dropped, leaving one line.
    // Empty text gives one line holding one empty cell.
    if (lines.last().isEmpty() && cell.isEmpty() && lines.size() > 1)
        lines.removeLast();
    else
        lines.last() << cell;
    return lines;
}

QString GridPaste::paste(AccountTableModel *model, int row, const QList<int> &columns,
                         const QString &text)
{
    const QList<QStringList> block = cells(text);
    qsizetype width = 0;
    for (const QStringList &line : block)
        width = qMax(width, line.size());
    // Three lines from row 8 of 10 records would need row 10, so the paste is refused, telling the
    // user 2 rows are left.
    if (row < 0 || row + block.size() > model->recordCount())
        return QStringLiteral("粘贴的内容有 %1 行，从当前行往下只有 %2 行，什么也没有粘贴。")
            .arg(block.size())
            .arg(qMax(0, model->recordCount() - row));
    // The width is the longest line's, so shorter lines simply fill fewer columns.
    if (width > columns.size())
        return QStringLiteral("粘贴的内容有 %1 列，从当前列往右只有 %2 列，什么也没有粘贴。")
            .arg(width)
            .arg(columns.size());

    QMap<int, QHash<int, QVariant>> values;
    for (int line = 0; line < block.size(); ++line) {
        for (int i = 0; i < block.at(line).size(); ++i) {
            const int column = columns.at(i);
            const QString &typed = block.at(line).at(i);
            const FieldInput::Kind kind = EditorValue::kindOf(model, column);
            const std::optional<QVariant> value = FieldInput::parse(kind, typed);
            // The message counts rows from 1.
            if (!value)
                return QStringLiteral("第 %1 行“%2”不能填“%3”，什么也没有粘贴。")
                    .arg(row + line + 1)
                    .arg(model->fieldName(column), typed);
            values[row + line].insert(column, *value);
        }
    }
    try {
        model->writeBlock(values);
    } catch (const AppError &error) {
        return error.text();
    }
    return {};
}
