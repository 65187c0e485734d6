#pragma once

#include <QGroupBox>
#include <QTimer>
#include <memory>

class AccountColumns;
class AccountGrid;
class AccountTableModel;
class QLabel;
class QMenu;
class StatementLineOperations;

// The statement lines of the account list's current account, under the list: a grid of the
// account's lines, read in pages by key, edited in place as the account grid is, and a totals
// line. It follows the current account from the event loop, so that keys held down in the list
// leave one read behind them, not one per account passed.
class StatementPane : public QGroupBox
{
    Q_OBJECT

public:
    // The lines of this bank's statement-line table.
    explicit StatementPane(const QString &bankCode, QWidget *parent = nullptr);
    ~StatementPane() override;

    AccountGrid *grid() const { return m_grid; }             // StatementGrid
    AccountTableModel *lineModel() const { return m_model; } // shared with the joint post
    QLabel *totalsLine() const { return m_totals; }          // StatementTotals
    QMenu *menu() const { return m_menu; }

    // The layout file the columns come from when the lines first open.
    void setLayoutPath(const QString &path) { m_layoutPath = path; }
    void saveLayout(const QString &path) const; // throws AppError; nothing before the lines open

    // Shows the lines of the account with this number (its indexID); a blank or a number that is
    // no whole number shows none. The lines are read once the events waiting have run.
    void follow(const QString &accountNumber);
    void catchUp(); // reads them now when a follow waits
    bool isCaughtUp() const { return !m_followTimer.isActive(); }
    QString shownAccount() const { return m_shown; }

    // The open editor's value taken and the pending line posted; false when either was refused
    // (the user has been told why).
    bool postPending();
    bool commitOpenEditor();
    void refreshTotals(); // from the event loop, once however often asked
    void focusLines();
    void setReadOnly(); // read-only files: the lines show, nothing changes them

private:
    void setupGrid();
    void setupTotals();
    void setupMenu();

    void readLines();
    void openLines(const QVariant &number);
    void settlePending();
    void readTotals();
    void postOnRowChange(int current);

    const QString m_bankCode;
    AccountTableModel *m_model = nullptr;
    AccountGrid *m_grid = nullptr;
    QLabel *m_totals = nullptr;
    QMenu *m_menu = nullptr;
    StatementLineOperations *m_operations = nullptr;
    std::unique_ptr<AccountColumns> m_columns;
    QString m_layoutPath;
    QString m_wanted; // the account asked for last
    QString m_shown;  // the account whose lines show
    QTimer m_followTimer;
    QTimer m_totalsTimer;
};
