#include "store/lastbank.h"

#include "store/connection.h"
#include "store/dataset.h"
#include "store/statements.h"

std::optional<LastBank::Bank> LastBank::read()
{
    try {
        DataSet lastBank(Connection::catalogueName());
        lastBank.open(Statements::selectLastBank());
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
    DataSet(Connection::catalogueName())
        .execute(stored ? Statements::updateLastBank(name, code)
                        : Statements::insertLastBank(name, code));
}
