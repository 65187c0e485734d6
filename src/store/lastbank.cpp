#include "store/lastbank.h"

#include "store/connection.h"
#include "store/dataset.h"
#include "store/sqldialect.h"
#include "store/statements.h"

std::optional<LastBank::Bank> LastBank::read()
{
    try {
        DataSet lastBank(Connection::catalogueName());
        lastBank.open(Statements::selectLastBank(SqlDialect::of(Connection::catalogueName())));
        if (lastBank.isEmpty())
            return std::nullopt;
        return Bank{lastBank.text(QStringLiteral("F_BankName")),
                    lastBank.text(QStringLiteral("F_BankCode"))};
    } catch (const AppError &error) {
        throw Unreadable(error.text(), error.detail(), error.kind());
    }
}

void LastBank::remember(const QString &name, const QString &code)
{
    const bool stored = read().has_value();
    const SqlDialect &dialect = SqlDialect::of(Connection::catalogueName());
    DataSet(Connection::catalogueName())
        .execute(stored ? Statements::updateLastBank(dialect, name, code)
                        : Statements::insertLastBank(dialect, name, code));
}
