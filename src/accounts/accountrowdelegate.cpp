/*
 * Draws and edits the account grid's cells by the account model's field kinds: booleans as a
 * centred check box toggled in place, currency and numeric values right-aligned and formatted
 * through ValueText, the current row highlighted and alternate rows tinted. Editors are line
 * edits, or a nullable date-time edit for date fields, loaded and stored through EditorValue. The
 * delegate remembers the last editor it created, and its event filter holds Enter, Tab and focus
 * loss while EditorValue refuses the text. Without setAccountModel, cells fall back to the base
 * delegate's text and no boolean handling applies.
 */
#include "accounts/accountrowdelegate.h"

#include "accounts/celltext.h"
#include "accounts/celltextpainter.h"
#include "accounts/editorvalue.h"
#include "accounts/nullabledatetimeedit.h"
#include "accounts/singlelinepaste.h"
#include "store/accounttablemodel.h"
#include "store/valuetext.h"
#include "widgets/messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

AccountRowDelegate::AccountRowDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void AccountRowDelegate::setAccountModel(const AccountTableModel *model)
{
    m_model = model;
}

void AccountRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    DBGridEh1DrawColumnCell(cell, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The style puts a box at the left; it goes in the middle of its column, the cell drawn
    // without it first.
    const bool hasBox = cell.features & QStyleOptionViewItem::HasCheckIndicator;
    // The flag is cleared so the style draws background and text with no box; the box is then
    // drawn separately at the centre.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    // CellTextPainter draws the cells it handles itself; all others go to the style.
    if (CellTextPainter::handles(cell))
        m_texts.paint(painter, cell, style);
    else
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (!hasBox)
        return;
    QStyleOptionViewItem box(cell);
    box.features |= QStyleOptionViewItem::HasCheckIndicator;
    box.rect = checkBoxRect(box);
    // The box never shows a focus frame, and its on/off state follows checkState.
    box.state &= ~QStyle::State_HasFocus;
    box.state |= box.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

QRect AccountRowDelegate::checkBoxRect(const QStyleOptionViewItem &cell)
{
    const QWidget *widget = cell.widget;
    QRect box = (widget ? widget->style() : QApplication::style())
                    ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &cell, widget);
    // Keeps the style's vertical position and moves only the horizontal centre to the cell's.
    box.moveCenter(QPoint(cell.rect.center().x(), box.center().y()));
    return box;
}

void AccountRowDelegate::DBGridEh1DrawColumnCell(QStyleOptionViewItem &option,
                                                 const QModelIndex &index) const
{
    // Row 0 gives 1 % 2 == 1 and is tinted, so rows 0, 2, 4 and so on, the first, third and fifth
    // shown, get oddRowColor.
    if ((index.row() + 1) % 2 == 1)
        option.backgroundBrush = oddRowColor();
    // The highlight is the current row, whichever way it became current: the row every
    // command acts on is the row the user sees marked.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (view && view->currentIndex().isValid() && view->currentIndex().row() == index.row()) {
        // Clearing the selected state keeps the style's selection colour from covering the
        // current-row colours set below.
        option.state &= ~QStyle::State_Selected;
        option.backgroundBrush = selectedRowColor();
        option.palette.setColor(QPalette::Text, selectedRowTextColor());
        option.palette.setColor(QPalette::HighlightedText, selectedRowTextColor());
    }
}

void AccountRowDelegate::initStyleOption(QStyleOptionViewItem *option,
                                         const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_model)
        return;
    const FieldKind kind = m_model->fieldKind(index.column());
    const QVariant value = m_model->value(index.row(), index.column());
    // Left-aligned by default; only numbers and currency move to the right.
    option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (kind == FieldKind::Boolean) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = value.toBool() ? Qt::Checked : Qt::Unchecked;
        // The text is cleared so only the box shows in a boolean cell.
        option->text.clear();
        return;
    }
    if (kind == FieldKind::Currency || AccountTableModel::isNumericValue(value))
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    // Non-numeric values of kind Other keep the base delegate's text.
    if (kind != FieldKind::Other || AccountTableModel::isNumericValue(value))
        option->text = ValueText::format(kind, value);
    // Long text is cut to CellText::MaxShownLength characters for display only; the model value is
    // unchanged.
    if (option->text.size() > CellText::MaxShownLength)
        option->text.truncate(CellText::MaxShownLength);
}

QString AccountRowDelegate::cellText(const QModelIndex &index) const
{
    if (!m_model)
        return index.data().toString();
    return ValueText::format(m_model->fieldKind(index.column()),
                             m_model->value(index.row(), index.column()));
}

bool AccountRowDelegate::isBoolean(const QModelIndex &index) const
{
    return m_model && m_model->fieldKind(index.column()) == FieldKind::Boolean;
}

QWidget *AccountRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                          const QModelIndex &index) const
{
    if (isBoolean(index))
        return nullptr; // the painted box is the editor: one box, turned over by editorEvent()
    QLineEdit *editor = m_model && m_model->fieldKind(index.column()) == FieldKind::DateTime
                            ? new NullableDateTimeEdit(parent)
                            : new QLineEdit(parent);
    editor->setFrame(false);
    SingleLinePaste::guard(editor);
    // Remembered so openEditorRefusal and eventFilter can check the open editor; these members are
    // written from a const method.
    m_editor = editor;
    m_editorColumn = index.column();
    return editor;
}

void AccountRowDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    EditorValue::load(editor, EditorValue::kindOf(m_model, index.column()),
                      index.data(Qt::EditRole));
}

void AccountRowDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                      const QModelIndex &index) const
{
    EditorValue::store(editor, m_model, model, index);
}

QString AccountRowDelegate::openEditorRefusal() const
{
    return m_editor && m_model ? EditorValue::refusal(m_editor, m_model, m_editorColumn)
                               : QString();
}

bool AccountRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                     const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!isBoolean(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (!view || view->editTriggers() == QAbstractItemView::NoEditTriggers)
        return false; // only the cell mode edits
    bool toggle = false;
    switch (event->type()) {
    // A double click arrives as press, release, double-click, release: the first release toggles,
    // and the flag makes the second release skip, so the box turns over once.
    case QEvent::MouseButtonDblClick:
        m_skipRelease = true; // its release is not a second click on the box
        return false;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        const QRect box = checkBoxRect(cell);
        // Only a left-button release inside the centred box counts, and the skip flag is cleared
        // after any release.
        toggle = !m_skipRelease && mouse->button() == Qt::LeftButton &&
                 box.contains(mouse->position().toPoint());
        m_skipRelease = false;
        break;
    }
    case QEvent::KeyPress:
        toggle = static_cast<const QKeyEvent *>(event)->key() == Qt::Key_Space;
        break;
    default:
        break;
    }
    // The stored value is flipped; a model that refuses setData leaves the event unhandled.
    return toggle && model->setData(index, !index.data(Qt::EditRole).toBool(), Qt::EditRole);
}

bool AccountRowDelegate::eventFilter(QObject *object, QEvent *event)
{
    // Only the editor this delegate last created is checked; events on other objects go straight
    // to the base filter.
    if (object == m_editor &&
        (event->type() == QEvent::FocusOut || event->type() == QEvent::KeyPress)) {
        bool leaving = event->type() == QEvent::FocusOut;
        if (!leaving) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            leaving = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                      key == Qt::Key_Backtab;
        }
        const QString refusal = leaving ? openEditorRefusal() : QString();
        if (!refusal.isEmpty()) {
            // The text stays to be corrected (or dropped with Esc); the focus moving away
            // says nothing, a key that means "take it" gets the reason.
            if (event->type() == QEvent::KeyPress)
                Messages::showWarning(m_editor->window(), refusal);
            // Eating the event keeps the base filter from committing and closing the editor, so
            // the refused text stays open for correction.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
