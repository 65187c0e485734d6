/*
 * Opens an account list window for tests as its openers do, shown and active, and reads back the
 * column titles its grid displays, in on-screen order.
 */
#include "accountwindow.h"

#include "accounts/accountlistwindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

std::unique_ptr<AccountListWindow> AccountWindow::open(const QString &bankCode,
                                                       const QString &bankName)
{
    const QString name = bankName.isEmpty() ? QStringLiteral("银行") + bankCode : bankName;
    auto form = std::make_unique<AccountListWindow>(Bank{name, bankCode});
    form->show();
    QApplication::setActiveWindow(form.get());
    // A window that never becomes active only logs a warning; the form is still returned and the
    // test goes on.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("account list window not active");
    return form;
}

QStringList AccountWindow::shownTitles(const QTableView *grid)
{
    QStringList titles;
    const QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Header data is asked for by logical index, so a moved column is listed at the place
        // where it is shown.
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            titles << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return titles;
}
