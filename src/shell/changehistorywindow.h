#pragma once

#include <QDateTime>
#include <QDialog>

class HistoryTable;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QTableView;

// 修改历史: the changes of every bank or of one, newest first, narrowed by time and by person,
// and exported as the account list is. At most ShownRows rows are read at a time.
class ChangeHistoryWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ShownRows = 10000;

    // With `since` valid, it starts with the changes made from then on.
    explicit ChangeHistoryWindow(QWidget *parent = nullptr, const QDateTime &since = {});
    ~ChangeHistoryWindow() override;

    // Reads the rows the filters ask for; says why when it cannot.
    void search();

private:
    void setupWindow();
    void setupFilters(const QDateTime &since);
    void setupGrid();
    void setupButtons();
    QDateTimeEdit *addTimeFilter(const QString &name, const QString &caption, QCheckBox **check);

    HistoryTable *m_rows = nullptr;
    QComboBox *m_bank = nullptr;
    QCheckBox *m_useFrom = nullptr;
    QDateTimeEdit *m_from = nullptr;
    QCheckBox *m_useTo = nullptr;
    QDateTimeEdit *m_to = nullptr;
    QLineEdit *m_who = nullptr;
    QTableView *m_view = nullptr;
    QLabel *m_status = nullptr;
};
