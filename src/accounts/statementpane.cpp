/*
 * Builds the statement pane: a model and grid over one bank's statement-line table, a totals
 * label, and a context menu with add and delete. follow() records the wanted account and arms a
 * zero-delay single-shot timer. When it fires, readLines settles any pending edit, opens the model
 * on the first read or refilters it after that, and asks for totals. Totals come from the store on
 * a second single-shot timer, for the account the model is filtered on. A pending line is posted
 * when the current row moves off it, on postPending, and before the account changes.
 */
#include "accounts/statementpane.h"

#include "accounts/accountcolumns.h"
#include "accounts/accountgrid.h"
#include "accounts/statementlineoperations.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/balancecolumn.h"
#include "store/blanktext.h"
#include "store/columnfacts.h"
#include "store/connection.h"
#include "store/statementlinerecords.h"
#include "store/tablenames.h"
#include "store/valuetext.h"
#include "widgets/messages.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {
// The statement-line field holding the account number that the lines are filtered on.
const QString NumberField = QStringLiteral("indexID");
// Each refreshTotals restarts this single-shot delay, so requests within 20 ms give one read.
constexpr int TotalsDelay = 20; // ms

// The bound value of an account number: a null one, which matches no line, when it is none.
QVariant numberValue(const QString &text)
{
    bool ok = false;
    const qint64 number = BlankText::trimmed(text).toLongLong(&ok);
    // " 42 " gives 42 once trimmed, and "4.2" or a blank gives a null LongLong, so the bound value
    // keeps its integer type even when it matches nothing.
    return ok ? QVariant(number) : QVariant(QMetaType(QMetaType::LongLong));
}
} // namespace

StatementPane::StatementPane(const QString &bankCode, QWidget *parent)
    : QGroupBox(QStringLiteral("明细"), parent), m_bankCode(bankCode)
{
    setObjectName(QStringLiteral("StatementPane"));
    // Order matters: setupTotals adds to the layout setupGrid made, and setupMenu hands m_grid to
    // the operations.
    setupGrid();
    setupTotals();
    setupMenu();
}

StatementPane::~StatementPane() = default;

void StatementPane::setupGrid()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The model is the pane's child and is filtered only once openLines opens it.
    m_model = new AccountTableModel(Connection::accountsName(), this);
    m_model->setObjectName(QStringLiteral("StatementLines"));
    // Errors the model raises on its own are shown over the pane's window, with their detail.
    connect(m_model, &AccountTableModel::errorOccurred, this,
            [this](const QString &text, const QString &detail) {
                Messages::showError(window(), text, detail);
            });
    m_grid = new AccountGrid(this);
    m_grid->setObjectName(QStringLiteral("StatementGrid"));
    m_grid->setMode(AccountGrid::Mode::Cell);
    layout->addWidget(m_grid, 1);
    // The columns are not built here; openLines builds them the first time the model opens.
    m_columns = std::make_unique<AccountColumns>(m_grid, GridLayoutFile::statementGrid());
    // Each change of current row may post the line being left; see postOnRowChange.
    connect(m_grid, &AccountGrid::currentRowChanged, this, &StatementPane::postOnRowChange);

    // Both timers are restarted rather than stacked, so a burst of requests collapses into one
    // read each.
    m_followTimer.setSingleShot(true);
    connect(&m_followTimer, &QTimer::timeout, this, &StatementPane::readLines);
    m_totalsTimer.setSingleShot(true);
    connect(&m_totalsTimer, &QTimer::timeout, this, &StatementPane::readTotals);
}

void StatementPane::setReadOnly()
{
    m_model->setReadOnly(true);
    // Relies on the object names from setupMenu. Because the Delete key of the grid also goes
    // through the action, disabling it covers that path too.
    for (const char *name : {"AddLineAction", "DeleteLineAction"})
        m_menu->findChild<QAction *>(QLatin1String(name))->setEnabled(false);
}

void StatementPane::setupTotals()
{
    m_totals = new QLabel(this);
    m_totals->setTextFormat(Qt::PlainText); // a failure's text may quote stored names
    m_totals->setObjectName(QStringLiteral("StatementTotals"));
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout()->addWidget(m_totals);
}

void StatementPane::setupMenu()
{
    // The operations object reads the model from the grid at each call; before the lines open,
    // accountNumber finds none and says so.
    m_operations = new StatementLineOperations(m_bankCode, m_grid, this);
    // Each add or delete schedules a totals read.
    connect(m_operations, &StatementLineOperations::linesChanged, this,
            &StatementPane::refreshTotals);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("StatementMenu"));
    QAction *add = m_menu->addAction(QStringLiteral("新增明细"));
    add->setObjectName(QStringLiteral("AddLineAction"));
    add->setShortcut(Qt::Key_Insert);
    QAction *remove = m_menu->addAction(QStringLiteral("删除明细"));
    remove->setObjectName(QStringLiteral("DeleteLineAction"));
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction *action : {add, remove}) {
        // While the grid itself has the focus: an open editor keeps its own keys.
        action->setShortcutContext(Qt::WidgetShortcut);
        // An action must belong to the grid for its WidgetShortcut key to fire there.
        m_grid->addAction(action);
    }
    connect(add, &QAction::triggered, m_operations, &StatementLineOperations::addLine);
    connect(remove, &QAction::triggered, m_operations, &StatementLineOperations::deleteLines);
    // Through the action, which is off where lines may not change.
    connect(m_grid, &AccountGrid::deleteRequested, remove, &QAction::trigger);
    m_menu->addSeparator();
    // The grid reports the click in viewport coordinates, so it is mapped from the viewport to
    // place the popup.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(m_grid->viewport()->mapToGlobal(at)); });
}

void StatementPane::follow(const QString &accountNumber)
{
    m_wanted = BlankText::trimmed(accountNumber);
    // Asking again for the shown account while the model is open cancels a waiting read. For
    // example, moving from 42 to 43 and back before the timer fires reads nothing. Any other
    // request restarts the zero-delay timer, so only the last account asked for is read.
    if (m_wanted == m_shown && m_model->isOpen())
        m_followTimer.stop();
    else
        m_followTimer.start(0);
}

void StatementPane::catchUp()
{
    // Lines first: readLines restarts the totals timer, so the second check then reads totals at
    // once for those lines.
    if (m_followTimer.isActive()) {
        m_followTimer.stop();
        readLines();
    }
    if (m_totalsTimer.isActive()) {
        m_totalsTimer.stop();
        readTotals();
    }
}

void StatementPane::readLines()
{
    // A pending edit on the previous account's line is settled before the filter moves off it.
    settlePending();
    const QVariant number = numberValue(m_wanted);
    try {
        // The first read opens the table with its filter; later reads only change the filter
        // value.
        if (m_model->isOpen())
            m_model->setFilterValue(number);
        else
            openLines(number);
    } catch (const AppError &error) {
        // Lines still shown are another account's: greyed out, with the reason below.
        m_grid->setEnabled(!m_model->isOpen());
        // m_shown keeps its old value, so following the same account again retries the read.
        m_totals->setText(QStringLiteral("明细无法读取：%1").arg(error.text()));
        return;
    }
    m_grid->setEnabled(true);
    // Only a successful read changes the account recorded as shown.
    m_shown = m_wanted;
    // The first line becomes current; with no lines, the current row is left to the grid.
    if (m_model->recordCount() > 0)
        m_grid->setCurrentRow(0);
    refreshTotals();
}

void StatementPane::openLines(const QVariant &number)
{
    m_model->open(TableNames::statementLineTable(m_bankCode), RowFilter{NumberField, number});
    // The grid's model and columns are set up only once, the first time the model opens.
    if (!m_columns->isBuilt()) {
        m_grid->setAccountModel(m_model);
        // The path given to setLayoutPath before this first read is the one the columns come from.
        m_columns->build({}, m_layoutPath);
    }
}

// A line changed and not yet posted when the account changes under it: the usual ways there
// post it first, so this one is left for what slips past them.
void StatementPane::settlePending()
{
    // When the editor refuses its value, nothing is posted here, and the read still goes ahead.
    if (!m_grid->commitOpenEditor() || !m_model->hasPending())
        return;
    try {
        m_model->post();
    } catch (const AppError &error) {
        // A refused post is cancelled rather than kept, since the filter is about to move to
        // another account.
        m_model->cancel();
        Messages::showError(window(),
                            QStringLiteral("明细的修改未能保存，已放弃。\n%1").arg(error.text()));
    }
}

void StatementPane::postOnRowChange(int current)
{
    // Nothing to do when no line is pending, or when the move lands on the pending row itself.
    if (!m_model->hasPending() || m_model->pendingRow() == current)
        return;
    try {
        m_model->post();
        // The post changed stored values, so the totals are read again.
        refreshTotals();
    } catch (const AppError &error) {
        // As in the account list, stay on the line whose change the table refused.
        const int back = m_model->pendingRow();
        Messages::showError(window(), error.text());
        // The move back waits for the event loop, since this runs inside the grid's own change of
        // current row.
        QTimer::singleShot(0, this, [this, back] { m_grid->setCurrentRow(back); });
    }
}

bool StatementPane::commitOpenEditor()
{
    return m_grid->commitOpenEditor();
}

bool StatementPane::postPending()
{
    // A refused editor value gives false before any post; nothing pending gives true without
    // touching the totals.
    if (!commitOpenEditor())
        return false;
    if (!m_model->hasPending())
        return true;
    try {
        m_model->post();
    } catch (const AppError &error) {
        Messages::showError(window(), error.text());
        return false;
    }
    // Totals are refreshed only after a post has actually happened.
    refreshTotals();
    return true;
}

void StatementPane::refreshTotals()
{
    // A moment after the lines: summing a long statement must not hold up their first paint.
    m_totalsTimer.start(TotalsDelay);
}

// Count and sums come from the table, not from the pages read: a long statement is never read
// whole for them.
void StatementPane::readTotals()
{
    // Before the lines first open, there is nothing to sum, and the label keeps its text.
    if (!m_model->isOpen())
        return;
    // Money is summed; a balance is a state, so its closing value stands in for a sum.
    QStringList money, balances;
    // Currency columns that are not key columns are split: balance columns to balances, the rest
    // to money.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString field = m_model->fieldName(column);
        if (m_model->fieldKind(column) != FieldKind::Currency || ColumnFacts::isKeyColumn(field))
            continue;
        (BalanceColumn::is(field) ? balances : money) << field;
    }
    // The account comes from the filter's value, not m_shown, so the totals match the lines the
    // model holds.
    const QVariant number = m_model->filter().value;
    StatementLineRecords::Totals totals;
    // Starts as one null per balance, which is what a blank account keeps; null entries are left
    // out of the label.
    QList<QVariant> closing(balances.size());
    try {
        if (!number.isNull()) {
            const StatementLineRecords records(Connection::accountsName(), m_bankCode);
            totals = records.totals(number.toLongLong(), money);
            closing = records.closing(number.toLongLong(), balances);
        } else {
            // With no account, each money column still shows a sum of zero; the count is what a
            // default Totals holds.
            totals.sums.fill(QVariant(0), money.size());
        }
    } catch (const AppError &error) {
        // A failure replaces the whole label, so no earlier figures stay on show.
        m_totals->setText(QStringLiteral("明细合计无法读取：%1").arg(error.text()));
        return;
    }
    // The label is the count, then one total per money column, then each non-null closing value
    // under its closing label, joined by ideographic spaces.
    QString text = QStringLiteral("共 %1 条明细").arg(totals.count);
    for (int i = 0; i < money.size(); ++i)
        text += QStringLiteral("　%1合计：%2")
                    .arg(money.at(i), ValueText::format(FieldKind::Currency, totals.sums.at(i)));
    for (int i = 0; i < balances.size(); ++i) {
        if (closing.at(i).isNull())
            continue;
        text += QStringLiteral("　%1：%2")
                    .arg(BalanceColumn::closingLabel(balances.at(i)),
                         ValueText::format(FieldKind::Currency, closing.at(i)));
    }
    m_totals->setText(text);
}

void StatementPane::focusLines()
{
    // catchUp first, so the focus lands on the lines of the account asked for last.
    catchUp();
    // The first line becomes current only when no row is; an existing current row is kept.
    if (m_grid->currentRow() < 0 && m_model->recordCount() > 0)
        m_grid->setCurrentRow(0);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void StatementPane::saveLayout(const QString &path) const
{
    // Nothing is written before the columns are built, so a pane whose lines never opened leaves
    // the layout file alone.
    if (m_columns->isBuilt())
        m_columns->save(path);
}
