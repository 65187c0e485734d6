/*
 * Builds the change-history dialog and fills it at once. The constructor lays out the filters, the
 * grid, the status line and the buttons, then runs search(). search() reads rows from
 * HistoryReader on the accounts connection using the filters' current values and hands them to the
 * HistoryTable shown in the view. The bank list, the search and the export share only the filter
 * widgets and m_rows. Window geometry is restored on construction and saved on destruction under
 * the object name.
 */
#include "shell/changehistorywindow.h"

#include "accounts/historytable.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/historyreader.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "widgets/windowgeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

ChangeHistoryWindow::ChangeHistoryWindow(QWidget *parent, const QDateTime &since) : QDialog(parent)
{
    setupWindow();
    setupFilters(since);
    setupGrid();
    setupButtons();
    // This runs last because search() reads every filter widget and writes m_rows, m_view and
    // m_status, which the setups above create.
    search();
}

ChangeHistoryWindow::~ChangeHistoryWindow()
{
    WindowGeometry::save(this, objectName());
}

void ChangeHistoryWindow::setupWindow()
{
    setObjectName(QStringLiteral("ChangeHistoryForm"));
    setWindowTitle(QStringLiteral("修改历史"));
    setFont(Fonts::windowFont());
    resize(900, 520);
    // Restored after the default resize, so a saved size wins over 900 × 520; the object name set
    // above is also the key the destructor saves under.
    WindowGeometry::restore(this, objectName());
    // The later setups reach this layout through layout(), so it has to exist before them.
    new QVBoxLayout(this);
}

QDateTimeEdit *ChangeHistoryWindow::addTimeFilter(const QString &name, const QString &caption,
                                                  QCheckBox **check)
{
    *check = new QCheckBox(caption, this);
    (*check)->setObjectName(name + QStringLiteral("Check"));
    auto *edit = new QDateTimeEdit(this);
    edit->setObjectName(name + QStringLiteral("Time"));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    edit->setCalendarPopup(true);
    // Room for the whole time beside the calendar's arrow.
    edit->setMinimumWidth(
        edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) +
        edit->sizeHint().height() * 2);
    // The edit starts disabled, and the toggle connection keeps it in step with its check box.
    edit->setEnabled(false);
    connect(*check, &QCheckBox::toggled, edit, &QWidget::setEnabled);
    return edit;
}

void ChangeHistoryWindow::setupFilters(const QDateTime &since)
{
    auto *filters = new QHBoxLayout;
    m_bank = new QComboBox(this);
    m_bank->setObjectName(QStringLiteral("BankFilter"));
    // search() passes this first item's empty data as the bank when all banks are wanted.
    m_bank->addItem(QStringLiteral("全部银行"), QString());
    try {
        for (const QString &code : HistoryReader(Connection::accountsName()).banks())
            m_bank->addItem(code, code);
    } catch (const AppError &) {
        // search() says why the history cannot be read.
    }
    m_from = addTimeFilter(QStringLiteral("From"), QStringLiteral("从"), &m_useFrom);
    m_to = addTimeFilter(QStringLiteral("To"), QStringLiteral("到"), &m_useTo);
    const QDateTime now = QDateTime::currentDateTime();
    // Without a valid since, the start defaults to midnight today but stays unticked, so the first
    // search has no lower bound.
    m_from->setDateTime(since.isValid() ? since.toLocalTime() : QDateTime(now.date(), {}));
    m_useFrom->setChecked(since.isValid());
    m_to->setDateTime(now);
    m_who = new QLineEdit(this);
    m_who->setObjectName(QStringLiteral("WhoFilter"));
    m_who->setPlaceholderText(QStringLiteral("操作人（名字的一部分）"));
    auto *searchButton = new QPushButton(QStringLiteral("查询(&Q)"), this);
    searchButton->setObjectName(QStringLiteral("SearchButton"));
    searchButton->setAutoDefault(false);
    connect(searchButton, &QPushButton::clicked, this, &ChangeHistoryWindow::search);
    connect(m_who, &QLineEdit::returnPressed, this, &ChangeHistoryWindow::search);

    filters->addWidget(new QLabel(QStringLiteral("银行"), this));
    filters->addWidget(m_bank);
    filters->addWidget(m_useFrom);
    filters->addWidget(m_from);
    filters->addWidget(m_useTo);
    filters->addWidget(m_to);
    filters->addWidget(m_who, 1);
    filters->addWidget(searchButton);
    static_cast<QVBoxLayout *>(layout())->addLayout(filters);
}

void ChangeHistoryWindow::setupGrid()
{
    m_rows = new HistoryTable(HistoryTable::Banks::Several, this);
    m_view = HistoryTable::newView(this);
    layout()->addWidget(m_view);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("HistoryStatus"));
    m_status->setTextFormat(Qt::PlainText);
    layout()->addWidget(m_status);
}

void ChangeHistoryWindow::setupButtons()
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *exportButton =
        buttons->addButton(QStringLiteral("导出(&X)"), QDialogButtonBox::ActionRole);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    // Auto-default is off, as for the search button, so that Enter in the person field runs the
    // search instead of pressing a button.
    exportButton->setAutoDefault(false);
    connect(exportButton, &QPushButton::clicked, this,
            [this] { m_rows->exportRows(this, QStringLiteral("修改历史")); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

void ChangeHistoryWindow::search()
{
    // The end is taken to its last second: a change made in the minute shown is in.
    const QDateTime from = m_useFrom->isChecked() ? m_from->dateTime() : QDateTime();
    // An unticked bound goes to the reader as an invalid time. The shown end gets one minute
    // added, so an end of 14:05 is sent as 14:06.
    const QDateTime to = m_useTo->isChecked() ? m_to->dateTime().addSecs(60) : QDateTime();
    QList<HistoryEntry> entries;
    try {
        // One row more than can be shown is asked for. Receiving ShownRows + 1 rows means more
        // exist than fit, so the list is cut to the first ShownRows and the status line says so.
        entries = HistoryReader(Connection::accountsName())
                      .search(m_bank->currentData().toString(), from, to, m_who->text().trimmed(),
                              ShownRows + 1);
    } catch (const AppError &error) {
        // On failure the grid is emptied, so that no rows from an earlier search stay beside the
        // error.
        m_rows->setEntries({});
        m_status->setText(QStringLiteral("没有读出修改历史。"));
        Messages::showError(this, error);
        return;
    }
    const bool cut = entries.size() > ShownRows;
    if (cut)
        entries.resize(ShownRows);
    m_rows->setEntries(entries);
    m_rows->showIn(m_view);
    m_status->setText(
        cut ? QStringLiteral("只显示最近的 %1 条修改；请缩小时间或人员范围。").arg(ShownRows)
            : QStringLiteral("共 %1 条修改。").arg(entries.size()));
}
