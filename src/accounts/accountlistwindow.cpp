/*
 * Runs one bank's account list as a dialog: a toolbar, a splitter holding the account grid and the
 * statement pane, and a fixed-width panel of field editors. The constructor's order matters
 * because later steps use widgets made by earlier ones. The accounts open only at the first shown
 * event that did not come from the window system. Every model change or row move points the
 * statement pane at the current indexID. Leaving a row saves the editors and posts the pending
 * row. Closing commits open editors, posts both models together and saves the column layout.
 */
#include "accounts/accountlistwindow.h"

#include "accounts/accountcolumns.h"
#include "accounts/accountgrid.h"
#include "accounts/accounthistorydialog.h"
#include "accounts/accountoperations.h"
#include "accounts/accountreports.h"
#include "accounts/accounttoolbar.h"
#include "accounts/accountundo.h"
#include "accounts/fieldeditorpanel.h"
#include "accounts/statementpane.h"
#include "accounts/statementsplitter.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "store/cellfile.h"
#include "store/connection.h"
#include "store/paths.h"
#include "store/pendingrows.h"
#include "store/storefault.h"
#include "store/tablenames.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"
#include "widgets/windowgeometry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// autoFillBackground is needed, or the palette's white Window colour is never painted behind the
// widget.
void paintWhite(QWidget *widget)
{
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
}
} // namespace

AccountListWindow::AccountListWindow(const Bank &bank, QWidget *parent)
    : QDialog(parent), m_bank(bank)
{
    setupWindow();
    setupAccounts();
    setupToolbar();
    setupGrid();
    setupStatements();
    setupEditorPanel();
    setupOperations();
    // The popup menu forwards to toolbar buttons and adds an item to the statement pane's menu, so
    // both must exist already. Undo then needs the toolbar's Undo and Redo buttons and the pane's
    // line model.
    setupPopupMenu();
    setupUndo();
}

AccountListWindow::~AccountListWindow() = default;

void AccountListWindow::setupWindow()
{
    setObjectName(QStringLiteral("BankOptionForm"));
    setWindowTitle(m_bank.name + QStringLiteral("----用户列表"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    resize(934, 635);
    // Centres the window on its screen's free area. With the 934x635 size, rect().center() is
    // (466, 317), so the top-left lands that far up and left of the screen centre.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // The returned flag records whether a remembered geometry was applied. showEveryEditor then
    // leaves such a height alone.
    m_sizeRemembered = WindowGeometry::keep(this, objectName());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void AccountListWindow::setupAccounts()
{
    // The model exists from here on but is opened only in openAccountQuery. Until then isOpen()
    // guards its readers.
    m_model = new AccountTableModel(Connection::accountsName(), this);
    m_model->setObjectName(QStringLiteral("ADOQuery1"));
    // A sort or an edit of another row could not post the pending row.
    connect(m_model, &AccountTableModel::errorOccurred, this,
            [this](const QString &text, const QString &detail) {
                Messages::showError(this, text, detail);
            });
    // The statement lines follow the current account whatever moved it.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            &AccountListWindow::followCurrentAccount);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this,
            &AccountListWindow::followCurrentAccount);
    connect(m_model, &QAbstractItemModel::modelReset, this,
            &AccountListWindow::followCurrentAccount);
    connect(m_model, &QAbstractItemModel::layoutChanged, this,
            &AccountListWindow::followCurrentAccount);
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            &AccountListWindow::followCurrentAccount);
}

void AccountListWindow::setupToolbar()
{
    m_toolbar = new AccountToolbar(this);
    layout()->addWidget(m_toolbar);
    const QList<std::pair<const char *, void (AccountListWindow::*)()>> handlers{
        {"NewButton", &AccountListWindow::NewButtonClick},
        {"ChangButton", &AccountListWindow::EditButtonClick},
        {"CopyButton", &AccountListWindow::CopyButtonClick},
        {"SaveButton", &AccountListWindow::SaveButtonClick},
        {"DeleteButton", &AccountListWindow::DeleteButtonClick},
        {"PreviewButton", &AccountListWindow::PreviewButtonClick},
        {"DetailButton", &AccountListWindow::DetailButtonClick},
        {"ExportButton", &AccountListWindow::ExportButtonClick},
    };
    // Each named button's click runs its handler through guarded. Exit goes straight to close,
    // which on a visible QDialog ends in done and so in FormClose.
    for (const auto &[name, handler] : handlers)
        connect(m_toolbar->button(QLatin1String(name)), &QToolButton::clicked, this,
                VelmoraApplication::guarded(this, handler));
    connect(m_toolbar->button(QStringLiteral("ExitButton")), &QToolButton::clicked, this,
            &QDialog::close);
}

void AccountListWindow::setupGrid()
{
    m_body = new QHBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    // The body row sits under the toolbar and takes all spare height.
    static_cast<QVBoxLayout *>(layout())->addLayout(m_body, 1);

    m_splitter = new StatementSplitter(this);
    m_body->addWidget(m_splitter, 1);
    m_listBox = new QGroupBox(QStringLiteral("用户列表"), this);
    m_listBox->setObjectName(QStringLiteral("GroupBox1"));
    paintWhite(m_listBox);
    m_splitter->addWidget(m_listBox);
    auto *inside = new QVBoxLayout(m_listBox);
    inside->setContentsMargins(2, 2, 2, 2);

    m_grid = new AccountGrid(m_listBox);
    inside->addWidget(m_grid);
    // The column manager wraps the grid now but builds its columns only in setupColumnsOnOpen.
    m_columns = std::make_unique<AccountColumns>(m_grid);
    connect(m_grid, &QAbstractItemView::clicked, this,
            VelmoraApplication::guarded(this, &AccountListWindow::DBGridEh1CellClick));
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            VelmoraApplication::guarded(this, &AccountListWindow::DBGridEh1DblClick));
    // Both slots run on each row change, in the order they are connected. The left row is saved
    // and posted before the statement pane follows the new current row.
    connect(m_grid, &AccountGrid::currentRowChanged, this,
            VelmoraApplication::guarded(this, &AccountListWindow::postOnRowChange));
    connect(m_grid, &AccountGrid::currentRowChanged, this,
            VelmoraApplication::guarded(this, &AccountListWindow::followCurrentAccount));
    connect(m_grid, &AccountGrid::deleteRequested, this,
            VelmoraApplication::guarded(this, &AccountListWindow::DeleteButtonClick));
}

void AccountListWindow::setupStatements()
{
    m_statements = new StatementPane(m_bank.code, this);
    paintWhite(m_statements);
    m_splitter->addWidget(m_statements);
    // The list side cannot be collapsed, and extra width is shared two to one between the list and
    // the statements.
    m_splitter->setCollapsible(0, false);
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 1);
}

void AccountListWindow::setupEditorPanel()
{
    // Filled with the field editors once the accounts are open.
    m_editorBox = new QGroupBox(QStringLiteral("         "), this);
    m_editorBox->setObjectName(QStringLiteral("GroupBox2"));
    m_editorBox->setFixedWidth(282);
    paintWhite(m_editorBox);
    m_body->addWidget(m_editorBox);
    m_fieldEditors = new FieldEditorPanel(m_editorBox);
    // A typed value that cannot be taken, or a line the table refuses, keeps the user on the row.
    m_grid->setLeaveRowCheck(
        [this] { return m_fieldEditors->SaveInputData() && m_statements->postPending(); });
}

void AccountListWindow::setupOperations()
{
    // The operations act on the model, grid and editor panel directly. They call back through
    // signals to show an account or to enter edit mode.
    m_operations = new AccountOperations(m_bank.code, m_model, m_grid, m_fieldEditors, this);
    m_operations->setLineGrid(m_statements->grid());
    connect(m_operations, &AccountOperations::showAccountRequested, this,
            &AccountListWindow::showAccount);
    connect(m_operations, &AccountOperations::editRequested, this,
            &AccountListWindow::EditButtonClick);
}

void AccountListWindow::setupUndo()
{
    m_undo = new AccountUndo(m_bank.code, m_model, m_toolbar->button(QStringLiteral("UndoButton")),
                             m_toolbar->button(QStringLiteral("RedoButton")), this);
    m_undo->setLines(m_statements->lineModel());
    // After an undo or redo, both models are read again so they match the stored rows, the line
    // model only when it is open. A read error is shown, and the totals and the statement pane are
    // still refreshed.
    connect(m_undo, &AccountUndo::rowsChanged, this, [this] {
        try {
            m_model->reload();
            if (m_statements->lineModel()->isOpen())
                m_statements->lineModel()->reload();
        } catch (const AppError &error) {
            Messages::showError(this, error);
        }
        m_statements->refreshTotals();
        followCurrentAccount();
    });
}

void AccountListWindow::setupPopupMenu()
{
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    // Each entry is an object name, a caption and the toolbar button it stands for. N5 has no
    // button and gets no connection here.
    const QList<std::array<const char *, 3>> items{
        {"N4", "新增(&N)", "NewButton"},    {"N1", "修改(&E)", "ChangButton"},
        {"N2", "复制(&C)", "CopyButton"},   {"N3", "删除(&D)", "DeleteButton"},
        {"N5", "单元格显示设置", nullptr},  {"N6", "打印(&P)", "PreviewButton"},
        {"N7", "导出(&X)", "ExportButton"},
    };
    for (const auto &[name, caption, button] : items) {
        QAction *action = m_popup->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        if (button) {
            QToolButton *target = m_toolbar->button(QLatin1String(button));
            // A menu item clicks its toolbar button, so the menu and the toolbar run the same
            // guarded handler and share its enabled state only through applyReadOnly.
            connect(action, &QAction::triggered, target, &QToolButton::click);
        }
    }
    QAction *account = m_popup->addAction(QStringLiteral("打印本帐户及明细"));
    account->setObjectName(QStringLiteral("N8"));
    connect(account, &QAction::triggered, this,
            [this] { AccountReports::previewAccount(m_bank, m_grid, this); });
    // The same action object also sits in the statement pane's menu, so that item prints the
    // grid's current account too.
    m_statements->menu()->addAction(account);
    QAction *history = m_popup->addAction(QStringLiteral("历史(&H)"));
    history->setObjectName(QStringLiteral("HistoryItem"));
    connect(history, &QAction::triggered, this, &AccountListWindow::showHistory);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });
}

int AccountListWindow::currentRow() const
{
    return m_grid->currentRow();
}

void AccountListWindow::setCurrentRow(int row)
{
    m_grid->setCurrentRow(row);
}

void AccountListWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The accounts are opened only once per window, and not on a show that comes from the window
    // system.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}

void AccountListWindow::FormShow()
{
    // When the open fails, the grid keeps its unbound placeholder column and no editors are built.
    if (!openAccountQuery())
        return;
    // The first account is current and highlighted; a Ctrl or Shift click starts from there.
    m_grid->setCurrentRow(0);
    m_grid->clearSelection();
    m_fieldEditors->build(m_grid);
    showEveryEditor();
    followCurrentAccount();
}

// At its designed size a table of many fields would cut the last editors off; a size the user
// chose stays.
void AccountListWindow::showEveryEditor()
{
    // needed is the bottom of the editors relative to the window plus an 8 px margin. For example,
    // a box top of 40 and a children bottom of 700 give 748, more than the designed height of 635.
    const int needed = m_editorBox->geometry().top() + m_editorBox->childrenRect().bottom() + 8;
    if (m_sizeRemembered || needed <= height())
        return;
    const QScreen *screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // frame is the height the title bar and borders add. With a free height of 1040 and a frame of
    // 31, the client area grows to at most 1009.
    const int frame = frameGeometry().height() - height();
    resize(width(), available.isValid() ? qMin(needed, available.height() - frame) : needed);
    if (available.isValid())
        move(x(), qMax(available.top(), available.center().y() - frameGeometry().height() / 2));
}

QString AccountListWindow::currentAccountNumber() const
{
    const int row = m_grid->currentRow();
    // The result is empty when the model is closed or no valid row is current, and that empty
    // number is what the statement pane follows.
    return m_model->isOpen() && row >= 0 && row < m_model->recordCount()
               ? m_model->text(row, QStringLiteral("indexID"))
               : QString();
}

void AccountListWindow::followCurrentAccount()
{
    m_statements->follow(currentAccountNumber());
}

void AccountListWindow::showAccount(qint64 key)
{
    // The operations keep the list's keys up to date; only a list that lost its last account
    // is read again, so that the panel shows nothing.
    if (m_model->recordCount() == 0 && !openAccountQuery())
        return;
    // rowOfKey gives a negative row for a key that is not in the list; the current row then stays
    // where it was.
    const int row = m_model->rowOfKey(key);
    if (row >= 0)
        m_grid->setCurrentRow(row);
    followCurrentAccount();
}

bool AccountListWindow::openAccountQuery()
{
    try {
        // Later calls only read the rows again. The columns and the read-only state are set up at
        // the first successful open.
        if (m_model->isOpen()) {
            m_model->reload();
        } else {
            m_model->open(TableNames::accountTable(m_bank.code));
            setupColumnsOnOpen();
            applyReadOnly();
        }
    } catch (const AppError &error) {
        Messages::showDatabaseError(error);
        return false;
    }
    return true;
}

// Read-only files: the records show, and the commands that would change them are off.
void AccountListWindow::applyReadOnly()
{
    // The read-only check uses the connection's files, not the model, and runs only at the first
    // open.
    if (!Connection::isReadOnly(Connection::accountsName()))
        return;
    m_model->setReadOnly(true);
    m_statements->setReadOnly();
    setWindowTitle(windowTitle() + QStringLiteral("（只读）"));
    // Only the commands that change data are disabled; Preview, Detail, Export and Exit stay
    // usable.
    for (const char *name :
         {"NewButton", "ChangButton", "CopyButton", "SaveButton", "DeleteButton"})
        m_toolbar->button(QLatin1String(name))->setEnabled(false);
    // N4, N1, N2 and N3 are the popup items for New, Edit, Copy and Delete, matching the disabled
    // buttons.
    for (const char *name : {"N4", "N1", "N2", "N3"}) {
        if (auto *action = m_popup->findChild<QAction *>(QLatin1String(name)))
            action->setEnabled(false);
    }
}

void AccountListWindow::setupColumnsOnOpen()
{
    // Columns are built once per window. Reopening after the list emptied keeps them and the
    // user's changes to them.
    if (m_columns->isBuilt())
        return;
    QStringList cellKeys;
    QString layoutPath;
    try {
        // A bank code that cannot name a file throws here. cellKeys and layoutPath then stay
        // empty, and nothing is hidden or restored.
        cellKeys = CellFile::hiddenColumns(Paths::cellFile(m_bank.code), m_model->fieldNames());
        layoutPath = Paths::layoutFile(m_bank.code);
    } catch (const AppError &) {
        // A code that cannot name a file has neither file: nothing more is hidden or restored.
    }
    // The model is bound to the grid only now, so the placeholder column shows until the open
    // succeeds.
    m_grid->setAccountModel(m_model);
    m_columns->build(cellKeys, layoutPath);
    m_statements->setLayoutPath(layoutPath);
    m_splitter->restore(layoutPath);
}

void AccountListWindow::DBGridEh1CellClick()
{
    m_grid->viewport()->update();
}

void AccountListWindow::DBGridEh1DblClick()
{
    DetailButtonClick();
}

void AccountListWindow::postOnRowChange(int current)
{
    m_fieldEditors->SaveInputData(); // the panel still shows the row being left
    // Only a pending row other than the new current row is posted. With row 3 pending, moving to
    // row 5 posts row 3; a move that lands on row 3 keeps it pending.
    if (m_model->hasPending() && m_model->pendingRow() != current) {
        try {
            m_model->post();
        } catch (const AppError &error) {
            // As a record set would, stay on the row whose change the table refused.
            const int back = m_model->pendingRow();
            Messages::showError(this, error);
            // The move back is deferred to the next event loop turn because the grid is still
            // inside the row change that brought it here.
            QTimer::singleShot(0, this, [this, back] { m_grid->setCurrentRow(back); });
            return;
        }
    }
    // m_operations is null until setupOperations, so a row change during construction only saves
    // and posts.
    if (m_operations)
        m_operations->leftRow(current);
}

void AccountListWindow::NewButtonClick()
{
    m_operations->newAccount();
}

void AccountListWindow::EditButtonClick()
{
    // Edit only switches the panel to edit mode; nothing is posted until Save or a row change.
    m_fieldEditors->setEditMode(true);
}

void AccountListWindow::CopyButtonClick()
{
    m_operations->copyAccount();
}

void AccountListWindow::SaveButtonClick()
{
    // 保存 stores: the row goes to the table now. Refused, the values stay in the editors and
    // the panel in edit mode, for the user to correct.
    if (m_operations->postPending()) {
        m_operations->keepNewAccount();
        m_fieldEditors->setEditMode(false);
        m_statements->refreshTotals();
    }
}

void AccountListWindow::DeleteButtonClick()
{
    m_operations->deleteAccount();
}

void AccountListWindow::PreviewButtonClick()
{
    AccountReports::previewList(m_bank, m_grid, this);
}

void AccountListWindow::showHistory()
{
    bool ok = false;
    // The current indexID is trimmed and read as a number. An empty text, when no account is
    // current, or a non-numeric one leads to the message.
    const qint64 number = currentAccountNumber().trimmed().toLongLong(&ok);
    if (!ok) {
        Messages::showError(this, QStringLiteral("没有选中用户，无法显示修改历史。"));
        return;
    }
    try {
        // The dialog reads the history in its constructor, so a read failure reaches this catch
        // before any window shows.
        AccountHistoryDialog dialog(m_bank, number, this);
        dialog.exec();
    } catch (const AppError &error) {
        Messages::showError(this, error);
    }
}

void AccountListWindow::ExportButtonClick()
{
    AccountReports::exportList(m_bank, m_grid, this);
}

void AccountListWindow::DetailButtonClick()
{
    // Detail needs at least one account; with a closed or empty list it only tells the user to
    // pick one.
    if (!m_model->isOpen() || m_model->recordCount() == 0) {
        Messages::showInfo(this, QStringLiteral("请选择对象用户！"));
        return;
    }
    m_splitter->showLower();
    m_statements->focusLines();
}

void AccountListWindow::done(int result)
{
    // Every close of the visible window passes here, from Exit, the title bar or reject. A false
    // from FormClose keeps it open. Esc never arrives, because keyPressEvent takes it.
    if (isVisible() && !FormClose())
        return;
    QDialog::done(result);
}

void AccountListWindow::keyPressEvent(QKeyEvent *event)
{
    // Only Esc is overridden, because QDialog's own Esc handling would reject and close the
    // window.
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // An open in-place editor has taken the first Esc (its edit dropped); this one drops the
    // pending row's changes, which the row then shows no more. Closing is 退出's job.
    if (m_statements->isAncestorOf(focusWidget())) {
        m_statements->lineModel()->cancel();
    } else {
        m_model->cancel();
        m_operations->backOutOfNewAccount();
    }
    event->accept();
}

bool AccountListWindow::FormClose()
{
    // The three editors are committed in order, and the first refusal stops the close with that
    // editor still open.
    if (!m_grid->commitOpenEditor() || !m_fieldEditors->SaveInputData() ||
        !m_statements->commitOpenEditor())
        return false; // a value that cannot be taken: the user corrects it or presses Esc
    // Backing out and saving the layout happen only after the rows were posted or their changes
    // discarded.
    if (!postOnClose())
        return false;
    m_operations->backOutOfNewAccount();
    saveLayout();
    return true;
}

bool AccountListWindow::postOnClose()
{
    AccountTableModel *lines = m_statements->lineModel();
    // When neither model has a pending row, the close goes ahead without posting and without
    // asking.
    if (!m_model->hasPending() && !lines->hasPending())
        return true;
    try {
        // Both pending rows go through one PendingRows call rather than two separate posts.
        PendingRows::postTogether({m_model, lines});
        return true;
    } catch (const AppError &error) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"),
                        QStringLiteral("修改未能保存：%1").arg(error.text()),
                        QMessageBox::Discard | QMessageBox::Cancel, this);
        box.setInformativeText(QStringLiteral("返回窗口继续修改，或放弃修改并关闭窗口。"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("返回"));
        box.button(QMessageBox::Discard)->setText(QStringLiteral("放弃修改"));
        box.setDefaultButton(QMessageBox::Cancel);
        // Any answer but Discard, including the default Return, keeps the window open for the user
        // to correct the values.
        if (Messages::run(box) != QMessageBox::Discard)
            return false;
        // Discard cancels both pending rows, so nothing is left for a later post.
        m_model->cancel();
        lines->cancel();
        return true;
    }
}

void AccountListWindow::saveLayout()
{
    // Without the table's columns there is no layout to keep; writing the empty grid's would
    // wipe the one saved last time, for a failure that may be gone at the next opening.
    if (!m_columns->isBuilt())
        return;
    // The flag is static, so it is shared by every list window of the run.
    static bool toldReadOnly = false; // once a run, not at every close
    try {
        const QString path = Paths::layoutFile(m_bank.code);
        // A read-only model or an unwritable layout file is thrown as a ReadOnly AppError, so it
        // lands in the same catch as a failed write and ends in the notice.
        if (m_model->isReadOnly() || !StoreFault::isWritable(path))
            throw AppError(StoreFault::readOnlyText(), path, AppError::Kind::ReadOnly);
        m_columns->save(path);
        m_statements->saveLayout(path);
        m_splitter->save(path);
    } catch (const AppError &error) {
        if (error.kind() == AppError::Kind::ReadOnly) {
            // std::exchange sets the flag and returns its old value, so only the first read-only
            // close in the run shows the notice.
            if (!std::exchange(toldReadOnly, true))
                Messages::showInfo(this, QStringLiteral("数据文件是只读的，列布局不会保存。"));
            return;
        }
        // The layout is lost, nothing else: the window closes all the same.
        Messages::showWarning(this, QStringLiteral("列布局未能保存：%1").arg(error.text()));
    }
}
