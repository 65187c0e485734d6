#include "accounts/fieldeditorpanel.h"

#include "accounts/accountgrid.h"
#include "accounts/editorvalue.h"
#include "accounts/fieldcaption.h"
#include "accounts/fieldeditordelegate.h"
#include "accounts/nullabledatetimeedit.h"
#include "accounts/shapewidget.h"
#include "accounts/singlelinepaste.h"
#include "store/accounttablemodel.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QDataWidgetMapper>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace {
constexpr int ControlHeight = 20;
// The edit-mode frame's left edge and pen, which a caption must not run into.
constexpr int CaptionInset = 4;

QColor windowColor()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Base);
}
} // namespace

FieldEditorPanel::FieldEditorPanel(QGroupBox *box) : QObject(box), m_box(box)
{
    setupTitle();
    setupFrame();
}

void FieldEditorPanel::setupTitle()
{
    m_title = new QLabel(QStringLiteral("参数设置"), m_box);
    m_title->setObjectName(QStringLiteral("Label1"));
    m_title->move(13, 1);
    m_title->adjustSize();
}

void FieldEditorPanel::setupFrame()
{
    m_frame = new ShapeWidget(Qt::red, 2, m_box);
    m_frame->setObjectName(QStringLiteral("Shape1"));
    m_frame->hide();
    // A short line in the window colour breaks the frame's top edge behind the title.
    m_line = new ShapeWidget(windowColor(), 1, m_box);
    m_line->setObjectName(QStringLiteral("Shape2"));
    m_line->hide();
    m_title->raise();
}

void FieldEditorPanel::build(AccountGrid *grid)
{
    AccountTableModel *model = grid->accountModel();
    if (isBuilt() || !model)
        return;
    setupMapper(model);

    // One row per field whose own grid column is shown, in field order whatever the order of
    // the columns on screen.
    const QHeaderView *header = grid->horizontalHeader();
    const int columns = header->count();
    int row = 1;
    for (int field = 0; field < model->columnCount(); ++field) {
        if (field < columns && !header->isSectionHidden(field))
            row += addRow(model, field, row);
    }
    setEditMode(false);

    connect(grid, &AccountGrid::currentRowChanged, this,
            [this](int current) { followRow(current); });
    // With the last account gone, no account's values may stay on show.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { followRow(-1); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { followRow(-1); });
    followRow(qMax(grid->currentRow(), 0));
}

void FieldEditorPanel::setupMapper(AccountTableModel *model)
{
    m_mapper = new QDataWidgetMapper(this);
    m_delegate = new FieldEditorDelegate(model, m_mapper);
    m_mapper->setModel(model);
    m_mapper->setItemDelegate(m_delegate);
    // Values reach the row when an editor is left (SaveInputData), not on every key.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
}

int FieldEditorPanel::addRow(AccountTableModel *model, int field, int row)
{
    const int top = RowHeight * row;

    auto *label = new QLabel(m_box);
    label->setObjectName(QStringLiteral("FLabel%1").arg(field));
    QFont font = label->font();
    font.setPointSize(9);
    label->setFont(font);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(0, top, LabelWidth, ControlHeight);
    // A long caption grows to the left as far as the edit-mode frame, and is cut short there.
    FieldCaption::place(label, model->fieldName(field), EditorLeft, LabelWidth,
                        EditorLeft - CaptionInset);
    label->show();

    QWidget *editor = createEditor(model, field);
    editor->setObjectName(QStringLiteral("FEdit%1").arg(field));
    const bool memo = qobject_cast<QPlainTextEdit *>(editor) != nullptr;
    editor->setGeometry(EditorLeft, top, EditorWidth, memo ? MemoHeight : ControlHeight);
    editor->installEventFilter(this);
    m_mapper->addMapping(editor, field);
    editor->show();
    m_editors << editor;
    // The next field starts below the memo, not under it.
    return memo ? (MemoHeight + RowHeight - 1) / RowHeight : 1;
}

QWidget *FieldEditorPanel::createEditor(AccountTableModel *model, int field)
{
    // The field's type decides before its name: a date-time 备注 gets the date-time editor.
    switch (model->fieldKind(field)) {
    case FieldKind::DateTime: {
        auto *dateTime = new NullableDateTimeEdit(m_box);
        SingleLinePaste::guard(dateTime);
        return dateTime;
    }
    case FieldKind::Boolean:
        return new QCheckBox(QString(), m_box);
    default:
        break;
    }
    if (model->fieldName(field) == QStringLiteral("备注"))
        return new QPlainTextEdit(m_box);
    // No validator: it would drop keys without a word. Text is checked when it is taken.
    auto *line = new QLineEdit(m_box);
    SingleLinePaste::guard(line);
    if (EditorValue::alignsRight(EditorValue::kindOf(model, field)))
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

void FieldEditorPanel::followRow(int row)
{
    if (row >= 0 && row < m_mapper->model()->rowCount()) {
        m_mapper->setCurrentIndex(row);
    } else if (m_mapper->model()->rowCount() == 0) {
        for (QWidget *editor : std::as_const(m_editors))
            m_delegate->setEditorData(editor, {}); // no account left to show
    }
}

void FieldEditorPanel::setEditMode(bool on)
{
    if (!on)
        SaveInputData();
    m_editing = on;
    showMoneyFor(on);
    paintEditors(on ? editColor() : windowColor());
    for (QWidget *editor : std::as_const(m_editors))
        editor->setEnabled(on);
    if (on) {
        // Placed at the box's size of this moment; a later resize leaves the frame as it is.
        m_frame->setGeometry(2, 4, m_box->width() - 4, m_box->height() - 8);
        m_line->setGeometry(6, 4, 60, 2);
    }
    m_frame->setVisible(on);
    m_line->setVisible(on);
}

// Money the user has not changed is shown anew in the form of the mode; a refused text stays.
void FieldEditorPanel::showMoneyFor(bool editing)
{
    if (!m_mapper)
        return;
    m_delegate->setEditing(editing);
    const auto *model = static_cast<const AccountTableModel *>(m_mapper->model());
    for (QWidget *editor : std::as_const(m_editors)) {
        const int field = m_mapper->mappedSection(editor);
        if (EditorValue::kindOf(model, field) == FieldInput::Kind::Money &&
            !EditorValue::changed(editor))
            restore(editor);
    }
}

void FieldEditorPanel::paintEditors(const QColor &color)
{
    for (QWidget *editor : std::as_const(m_editors)) {
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, color);
        editor->setPalette(palette);
    }
}

bool FieldEditorPanel::SaveInputData()
{
    if (!m_mapper)
        return true;
    for (QWidget *editor : std::as_const(m_editors)) {
        const QString refusal = m_delegate->refusal(editor, m_mapper->mappedSection(editor));
        if (!refusal.isEmpty()) {
            Messages::showWarning(m_box->window(), refusal);
            editor->setFocus();
            return false;
        }
    }
    m_mapper->submit();
    return true;
}

void FieldEditorPanel::restore(QWidget *editor)
{
    const QAbstractItemModel *model = m_mapper->model();
    m_delegate->setEditorData(
        editor, model->index(m_mapper->currentIndex(), m_mapper->mappedSection(editor)));
}

bool FieldEditorPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(watched);
    if (!editor || !m_editors.contains(editor))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        // Valid values go into the row; a refused text stays as typed until it is used.
        m_mapper->submit();
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        restore(editor); // Esc backs out of this editor only; the window stays open
        return true;
    }
    return QObject::eventFilter(watched, event);
}
