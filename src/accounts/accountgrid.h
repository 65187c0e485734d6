#pragma once

#include <QTableView>
#include <functional>

class AccountRowDelegate;
class AccountTableModel;

// The account grid (DBGridEh1). Until the accounts are open it shows one empty column bound to
// no field. Titles sort and move, the indicator column shows record numbers, and the grid keeps
// the usual keys of a data grid: Ctrl+C copies the selection as tab-separated text, Ctrl+A
// selects all, Ctrl+F finds, F3 finds again. Ctrl+Delete asks the window to delete the account.
class AccountGrid : public QTableView
{
    Q_OBJECT

public:
    // Row: one whole row, no editing (the start). MultiRow: whole rows, several at once, no
    // editing. Cell: one cell, edited in place.
    enum class Mode
    {
        Row,
        MultiRow,
        Cell
    };

    explicit AccountGrid(QWidget *parent = nullptr);

    void setAccountModel(AccountTableModel *model);
    AccountTableModel *accountModel() const { return m_accounts; }
    AccountRowDelegate *rowDelegate() const { return m_delegate; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // Every mouse press chooses the mode: Shift or Ctrl with the left button alone gives
    // MultiRow, any other press Cell.
    void DBGridEh1MouseDown(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                            bool doubleClick);

    int currentRow() const;
    void setCurrentRow(int row);
    // The row's first column on screen, where a new row is typed into.
    void setCurrentRowAtStart(int row);
    // The rows a command acts on: those of the selection (whole rows or cells), else the
    // current one. Sorted, each once.
    QList<int> selectedRows() const;
    // Asked before the user moves to another row; false keeps the row (it has said why).
    void setLeaveRowCheck(std::function<bool()> check) { m_leaveRowCheck = std::move(check); }

    QString selectionText() const;
    void copySelection();
    void selectAllCells();
    bool findNext(const QString &text); // searches the shown columns after the current row
    void showFind();
    // An open in-place editor hands its value to the model and closes. A text that is no value
    // of its field is named in a message instead; the editor stays open and this gives false.
    bool commitOpenEditor();
    bool isEditing() const { return state() == EditingState; }

signals:
    void currentRowChanged(int current, int previous);
    void deleteRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void setupLook();
    void setupHeaders();
    void sortByTitle(int column);
    bool completeKeys();
    void pasteBlock();
    QList<int> shownColumns() const; // logical indexes in the order on screen
    bool mayLeave(const QModelIndex &target);

    AccountTableModel *m_accounts = nullptr;
    AccountRowDelegate *m_delegate = nullptr;
    Mode m_mode = Mode::Row;
    QString m_lastFind;
    std::function<bool()> m_leaveRowCheck;
};
