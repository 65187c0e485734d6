#pragma once

#include "store/bank.h"

#include <QDialog>
#include <memory>

class AccountColumns;
class AccountGrid;
class AccountOperations;
class AccountTableModel;
class AccountToolbar;
class AccountUndo;
class FieldEditorPanel;
class QGroupBox;
class QHBoxLayout;
class QMenu;
class StatementPane;
class StatementSplitter;

// The account list of one bank: its accounts in a grid, the commands on a toolbar and in the
// grid's menu, and on the right the panel of field editors. Opened through AccountListOpener.
class AccountListWindow : public QDialog
{
    Q_OBJECT

public:
    // The window on this bank's accounts; they are read when it is first shown.
    explicit AccountListWindow(const Bank &bank, QWidget *parent = nullptr);
    ~AccountListWindow() override;

    const Bank &bank() const { return m_bank; }

    AccountGrid *grid() const { return m_grid; }
    // The account rows (ADOQuery1), shared by the grid and the field editors.
    AccountTableModel *accountModel() const { return m_model; }
    QGroupBox *editorPanel() const { return m_editorBox; } // GroupBox2
    FieldEditorPanel *fieldEditors() const { return m_fieldEditors; }
    StatementPane *statements() const { return m_statements; } // the current account's lines
    int currentRow() const;
    void setCurrentRow(int row);
    // indexID of the current account as the list holds it; empty when there is none.
    QString currentAccountNumber() const;

    // Opens the account list, or reads its rows again when it is open. Shows the database
    // warning and returns false when that fails.
    bool openAccountQuery();

    void done(int result) override; // runs the close step; stays open when it says so

protected:
    void showEvent(QShowEvent *event) override;
    // Esc never closes the window: it backs out of an edit (see keyPressEvent in the .cpp).
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupWindow();
    void setupAccounts();
    void setupToolbar();
    void setupGrid();
    void setupStatements();
    void setupEditorPanel();
    void setupOperations();
    void setupPopupMenu();
    void setupUndo();

    void NewButtonClick();
    void EditButtonClick();
    void CopyButtonClick();
    void SaveButtonClick();
    void DeleteButtonClick();
    void PreviewButtonClick();
    void ExportButtonClick();
    void DetailButtonClick();
    void showHistory(); // 历史 of the current account

    void showAccount(qint64 key); // the list read again, that account current
    void followCurrentAccount();

    void FormShow();
    void showEveryEditor();
    bool FormClose();
    void setupColumnsOnOpen();
    void DBGridEh1CellClick();
    void DBGridEh1DblClick();
    void postOnRowChange(int current);
    bool postOnClose();
    void saveLayout();
    void applyReadOnly();

    const Bank m_bank;
    AccountTableModel *m_model = nullptr;
    AccountOperations *m_operations = nullptr;
    AccountUndo *m_undo = nullptr;
    AccountToolbar *m_toolbar = nullptr;
    QHBoxLayout *m_body = nullptr;
    QGroupBox *m_listBox = nullptr;
    AccountGrid *m_grid = nullptr;
    StatementSplitter *m_splitter = nullptr;
    StatementPane *m_statements = nullptr;
    QGroupBox *m_editorBox = nullptr;
    FieldEditorPanel *m_fieldEditors = nullptr;
    QMenu *m_popup = nullptr;
    std::unique_ptr<AccountColumns> m_columns;
    bool m_shown = false;
    bool m_sizeRemembered = false; // the user's own size, kept from last time
};
