#pragma once

#include <QString>
#include <optional>

// Recognises the one shape of bank-list statement whose rows can safely be written back:
//   SELECT * | column[,column...] FROM table [WHERE ...] [ORDER BY ...] [LIMIT ...]
// with bare column names, one table without alias, and no join, grouping or compound select.
// Anything else is not recognised, and the caller treats the list as read-only.
class SingleTableSelect
{
public:
    static std::optional<SingleTableSelect> parse(const QString &statement);

    const QString &table() const { return m_table; } // unquoted
    // The same statement with one more column in front of the others.
    QString withLeadingColumn(const QString &expression) const;

private:
    SingleTableSelect(QString statement, qsizetype afterSelect, QString table);

    QString m_statement;
    qsizetype m_afterSelect = 0; // where the text after the SELECT keyword begins
    QString m_table;
};
