/*
 * Shows the account table in a QTableView and decides how the user moves, selects, edits and
 * copies in it. Mouse presses switch between cell editing and multi-row selection. Keys add copy,
 * paste, select-all, find and Ctrl+Delete on top of the view's own. Before the current row changes
 * by click, navigation key, paste or search, mayLeave commits any open editor and asks the
 * optional m_leaveRowCheck; a refusal keeps the user on the row. Sorting and searching go through
 * AccountTableModel, and completeKeys is called before the table's last row or all of its rows are
 * used.
 */
#include "accounts/accountgrid.h"

#include "accounts/accountrowdelegate.h"
#include "accounts/gridpaste.h"
#include "accounts/rownumberheader.h"
#include "store/accounttablemodel.h"
#include "store/apperror.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QStandardItemModel>

namespace {
// Fixed pixel height of every row, set on the vertical header in setupHeaders.
constexpr int RowHeight = 25;

// Keys that move the current cell, so they must pass mayLeave first.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

// Example: a"b becomes "a""b" in outer quotes. Text without a tab, line break or quote goes out
// unchanged.
QString clipboardField(QString text)
{
    // Spreadsheets read a cell with a tab, line break or quote only when it is quoted.
    if (text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n')) ||
        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('"')))
        return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
               QLatin1Char('"');
    return text;
}
} // namespace

AccountGrid::AccountGrid(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("DBGridEh1"));
    m_delegate = new AccountRowDelegate(this);
    setItemDelegate(m_delegate);
    // An empty one-column model stands in until setAccountModel, so the view has a model and
    // headers from the start.
    auto *placeholder = new QStandardItemModel(0, 1, this);
    placeholder->setHorizontalHeaderLabels({QString()});
    setModel(placeholder);
    setupLook();
    setupHeaders();
    setMode(Mode::Row);
}

void AccountGrid::setupLook()
{
    setAlternatingRowColors(false);
    setShowGrid(true);
    setWordWrap(false);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
}

void AccountGrid::setupHeaders()
{
    // RowNumberHeader replaces the default vertical header, and the settings below apply to it.
    setVerticalHeader(new RowNumberHeader(this));
    QHeaderView *rows = verticalHeader();
    // Fixed sizes keep 100,000 rows cheap: the header never measures them.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight);
    rows->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);

    QHeaderView *titles = horizontalHeader();
    titles->setDefaultAlignment(Qt::AlignCenter);
    titles->setSectionsClickable(true);
    titles->setSectionsMovable(true);
    titles->setHighlightSections(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    // Section -1 means no column shows a marker until sortByTitle sets one.
    titles->setSortIndicator(-1, Qt::AscendingOrder);
    titles->setSortIndicatorShown(true);
    connect(titles, &QHeaderView::sectionClicked, this, &AccountGrid::sortByTitle);
}

void AccountGrid::setAccountModel(AccountTableModel *model)
{
    m_accounts = model;
    m_delegate->setAccountModel(model);
    // The old model is taken before setModel replaces it. Only a model parented to this grid, such
    // as the placeholder, is deleted, and deleteLater waits until control returns to the event
    // loop.
    QAbstractItemModel *old = this->model();
    setModel(model);
    if (old && old->parent() == this)
        old->deleteLater();
}

void AccountGrid::setMode(Mode mode)
{
    m_mode = mode;
    // Cell mode selects one editable cell. Row mode selects one whole row. MultiRow mode selects
    // rows with extended selection and never edits.
    setSelectionBehavior(mode == Mode::Cell ? SelectItems : SelectRows);
    setSelectionMode(mode == Mode::MultiRow ? ExtendedSelection : SingleSelection);
    // A double click belongs to the window (it shows the detail message), not to the editor.
    setEditTriggers(mode == Mode::Cell ? (SelectedClicked | EditKeyPressed | AnyKeyPressed)
                                       : NoEditTriggers);
}

void AccountGrid::DBGridEh1MouseDown(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons,
                                     bool doubleClick)
{
    const Qt::KeyboardModifiers keys =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Modifiers are masked to Shift, Ctrl and Alt, so Ctrl+Shift or any Alt combination falls to
    // Cell mode. Only a left-button press that is not a double click, with exactly Shift or
    // exactly Ctrl held, selects multiple rows.
    const bool multi = !doubleClick && buttons == Qt::LeftButton &&
                       (keys == Qt::ShiftModifier || keys == Qt::ControlModifier);
    // Any other press, a plain click or a double click included, sets Cell mode, so Row mode lasts
    // only until the first press.
    setMode(multi ? Mode::MultiRow : Mode::Cell);
}

void AccountGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    // Clicks off the cells skip the check. A refused move consumes the press, so the view neither
    // moves nor selects.
    if (target.isValid() && !mayLeave(target)) {
        event->accept();
        return;
    }
    // The mode is set before the base handler runs, so this very press selects under the new
    // behaviour.
    DBGridEh1MouseDown(event->modifiers(), event->buttons(), false);
    QTableView::mousePressEvent(event);
}

bool AccountGrid::mayLeave(const QModelIndex &target)
{
    // An editor stays open while the target is its own cell. Moving anywhere else commits it
    // first, and a refused value stops the move.
    if (isEditing() && target != currentIndex() && !commitOpenEditor())
        return false;
    // Staying on the row, or having no check set, is allowed. Keys pass an invalid target whose
    // row is -1, so the check runs whenever there is a current row.
    return target.row() == currentRow() || !m_leaveRowCheck || m_leaveRowCheck();
}

void AccountGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    DBGridEh1MouseDown(event->modifiers(), event->buttons(), true);
    QTableView::mouseDoubleClickEvent(event);
}

void AccountGrid::keyPressEvent(QKeyEvent *event)
{
    // Shortcuts are tested before navigation keys. A handled key is accepted at the end, whether
    // or not its action did anything.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
    } else if (event->matches(QKeySequence::Paste)) {
        pasteBlock();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAllCells();
    } else if (event->matches(QKeySequence::Find)) {
        showFind();
    } else if (event->matches(QKeySequence::FindNext)) {
        // Find Next with no earlier search text opens the dialog instead.
        if (m_lastFind.isEmpty())
            showFind();
        else
            findNext(m_lastFind);
    } else if (isNavigationKey(event->key()) && !mayLeave({})) {
        // A value that cannot be taken keeps the user on its row.
    } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        // Never a bare row delete: the account's statement lines and money settings go with it.
        emit deleteRequested();
    } else {
        // Ctrl+End completes the keys first so the base handler reaches the table's last row. If
        // that fails, the error is shown and the key goes no further.
        if (event->key() == Qt::Key_End && event->modifiers().testFlag(Qt::ControlModifier) &&
            !completeKeys())
            return;
        QTableView::keyPressEvent(event);
        return;
    }
    event->accept();
}

// The last row is the table's, not the last one read so far.
bool AccountGrid::completeKeys()
{
    // With no model there is nothing to complete, and callers go on.
    if (!m_accounts)
        return true;
    try {
        m_accounts->completeKeys();
    } catch (const AppError &error) {
        Messages::showError(window(), error);
        return false;
    }
    return true;
}

void AccountGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous); // hands an open editor's value over first
    if (current.row() != previous.row()) {
        viewport()->update(); // the highlight moves with the current row
        emit currentRowChanged(current.row(), previous.row());
    }
}

int AccountGrid::currentRow() const
{
    return currentIndex().row();
}

void AccountGrid::setCurrentRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // The current column is kept. If there is none, or it is hidden, the first column in screen
    // order is used, or 0 when none is shown.
    int column = currentIndex().column();
    if (column < 0 || horizontalHeader()->isSectionHidden(column)) {
        const QList<int> shown = shownColumns();
        column = shown.isEmpty() ? 0 : shown.first();
    }
    const QModelIndex target = model()->index(row, column);
    setCurrentIndex(target);
    scrollTo(target);
}

void AccountGrid::setCurrentRowAtStart(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    // value(0, 0) gives the first shown column, or column 0 when every column is hidden.
    const QModelIndex target = model()->index(row, shownColumns().value(0, 0));
    setCurrentIndex(target);
    scrollTo(target);
}

QList<int> AccountGrid::selectedRows() const
{
    QList<int> rows;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    }
    // Overlapping ranges repeat rows: rows 2-4 and 3-5 become 2, 3, 4, 5 after sorting and
    // removing duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // With nothing selected, the current row stands in, if there is one.
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    return rows;
}

QList<int> AccountGrid::shownColumns() const
{
    QList<int> columns;
    const QHeaderView *titles = horizontalHeader();
    for (int visual = 0; visual < titles->count(); ++visual) {
        const int logical = titles->logicalIndex(visual);
        if (!titles->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

QString AccountGrid::selectionText() const
{
    if (!m_accounts)
        return {};
    QItemSelection selection = selectionModel()->selection();
    // With no selection, the current cell is copied alone.
    if (selection.isEmpty() && currentIndex().isValid())
        selection.select(currentIndex(), currentIndex());
    // Ranges rather than selectedIndexes(): a select-all of 100,000 rows stays one range.
    QList<int> rows;
    QList<int> columns;
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Columns are kept in screen order, and only when shown and inside some range, so moved
    // columns copy as they appear.
    for (int column : shownColumns()) {
        for (const QItemSelectionRange &range : selection) {
            if (column >= range.left() && column <= range.right()) {
                columns << column;
                break;
            }
        }
    }
    QStringList lines;
    lines.reserve(rows.size());
    for (int row : rows) {
        QStringList cells;
        for (int column : columns) {
            const QModelIndex index = m_accounts->index(row, column);
            // Cells inside the block but outside the selection copy as empty. Selecting B1 and C3
            // gives two lines: the first is B1's value and a tab, the second is a tab and C3's
            // value.
            cells << (selection.contains(index) ? clipboardField(m_delegate->cellText(index))
                                                : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void AccountGrid::copySelection()
{
    QApplication::clipboard()->setText(selectionText());
}

void AccountGrid::pasteBlock()
{
    const QString text = QApplication::clipboard()->text();
    // Nothing is pasted into a read-only table, from an empty clipboard, without a current cell,
    // or when the row may not be left.
    if (!m_accounts || m_accounts->isReadOnly() || text.isEmpty() || !currentIndex().isValid() ||
        !mayLeave({}))
        return;
    const QList<int> shown = shownColumns();
    // The block starts at the current column and runs right in screen order. A current column that
    // is not shown gives -1, and qMax then starts the block at the first shown column.
    const int from = shown.indexOf(currentIndex().column());
    const QString refused =
        GridPaste::paste(m_accounts, currentRow(), shown.mid(qMax(0, from)), text);
    // GridPaste returns the refusal text to show, or an empty string when there is nothing to
    // report.
    if (!refused.isEmpty())
        Messages::showError(window(), refused);
}

void AccountGrid::selectAllCells()
{
    // Keys are completed first so the range reaches the table's last row, not the last row read so
    // far.
    if (!completeKeys() || !model() || model()->rowCount() == 0 || model()->columnCount() == 0)
        return;
    // Works in every mode, as the grid's edit action does, without changing the mode.
    selectionModel()->select(
        QItemSelection(model()->index(0, 0),
                       model()->index(model()->rowCount() - 1, model()->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect);
}

bool AccountGrid::findNext(const QString &text)
{
    if (!m_accounts || text.isEmpty())
        return false;
    // The text is stored before the leave check, so Find Next repeats it even after a refused
    // move.
    m_lastFind = text;
    if (!mayLeave({}))
        return false;
    int row = -1;
    try {
        // What the grid shows is what is searched: the pending row goes to the table first.
        m_accounts->post();
        // The search starts from the current row, and -1 means no row matched.
        row = m_accounts->find(text, shownColumns(), currentRow());
    } catch (const AppError &error) {
        Messages::showError(window(), error);
        return false;
    }
    if (row < 0) {
        Messages::showInfo(window(), QStringLiteral("找不到“%1”！").arg(text));
        return false;
    }
    setCurrentRow(row);
    return true;
}

void AccountGrid::showFind()
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(this, QStringLiteral("查找"), QStringLiteral("查找内容："),
                              QLineEdit::Normal, m_lastFind, &ok);
    // Cancelling leaves the last search text and the current row as they were.
    if (ok)
        findNext(text);
}

bool AccountGrid::commitOpenEditor()
{
    QWidget *editor = m_delegate->openEditor();
    // With no editor, or one the view is no longer editing, there is nothing to commit.
    if (!editor || state() != EditingState)
        return true;
    if (const QString refusal = m_delegate->openEditorRefusal(); !refusal.isEmpty()) {
        // The editor gets focus back so the user can correct the value in place.
        Messages::showWarning(window(), refusal);
        editor->setFocus();
        return false;
    }
    commitData(editor);
    // NoHint closes the editor without moving to another cell.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void AccountGrid::sortByTitle(int column)
{
    // A refused editor value stops the sort, so rows are not reordered under an uncommitted edit.
    if (!m_accounts || !m_accounts->isOpen() || !commitOpenEditor())
        return;
    // The model's order, not the header's: the header may already have flipped its marker.
    const Qt::SortOrder order =
        m_accounts->sortColumn() == column && m_accounts->sortOrder() == Qt::AscendingOrder
            ? Qt::DescendingOrder
            : Qt::AscendingOrder;
    // Example: when the table is sorted ascending by column 3, a click on 3 sorts it descending
    // and the next click ascending again. A click on any other column starts ascending.
    m_accounts->sort(column, order);
    // The marker is set from what the model reports after sorting, so the header and the data
    // agree.
    horizontalHeader()->setSortIndicator(m_accounts->sortColumn(), m_accounts->sortOrder());
    // The current row may have moved in the new order, so the view scrolls to keep it visible.
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}
