#pragma once

#include <QColor>
#include <QList>
#include <QObject>

class AccountGrid;
class AccountTableModel;
class FieldEditorDelegate;
class QDataWidgetMapper;
class QGroupBox;
class QLabel;
class ShapeWidget;

// The field editors in the account list's right-hand panel (GroupBox2): a caption and an editor
// per field that has a shown grid column, bound to the grid's current account. Values typed go
// into the account's pending row when an editor loses the focus; the window posts that row on
// 保存, when the grid moves on or when the window closes. Esc in an editor restores its value.
// Disabled until edit mode is switched on; blank while the list has no account.
class FieldEditorPanel : public QObject
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 23;
    static constexpr int EditorLeft = 95;
    static constexpr int EditorWidth = 170;
    static constexpr int LabelWidth = 80;
    static constexpr int MemoHeight = 60;

    // The title and the edit-mode frame go into the box at once; the editors come with build().
    explicit FieldEditorPanel(QGroupBox *box);

    static QColor editColor() { return QColor(239, 244, 251); }

    // Once per window, after the accounts have been opened and the grid's columns set up.
    void build(AccountGrid *grid);
    bool isBuilt() const { return m_mapper != nullptr; }
    QList<QWidget *> editors() const { return m_editors; }

    bool isEditing() const { return m_editing; }
    // On: editors enabled and tinted, the frame placed at the box's present size and shown.
    // Off: the editors' values taken into the row, editors disabled, frame hidden. Never posts.
    void setEditMode(bool on);

    // Takes what the editors show into the current account's pending row; posts nothing. A text
    // that is no value of its field is named in a message, keeps the focus, and gives false.
    bool SaveInputData();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupTitle();
    void setupFrame();
    void setupMapper(AccountTableModel *model);
    // The rows it takes: a memo more than one.
    int addRow(AccountTableModel *model, int field, int row);
    QWidget *createEditor(AccountTableModel *model, int field);
    void followRow(int row);
    void showMoneyFor(bool editing);
    void paintEditors(const QColor &color);
    void restore(QWidget *editor); // shows the row's value again

    QGroupBox *m_box;
    QLabel *m_title = nullptr;
    ShapeWidget *m_frame = nullptr;
    ShapeWidget *m_line = nullptr;
    QDataWidgetMapper *m_mapper = nullptr;
    FieldEditorDelegate *m_delegate = nullptr;
    QList<QWidget *> m_editors;
    bool m_editing = false;
};
