#include "banks/bankdialog.h"

#include "accounts/accountlistopener.h"
#include "banks/cellpaintdelegate.h"
#include "banks/columnfitter.h"
#include "store/apperror.h"
#include "store/bankcode.h"
#include "store/banklistmodel.h"
#include "store/blanktext.h"
#include "store/connection.h"
#include "store/lastbank.h"
#include "widgets/editorwidth.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "widgets/velmoraapplication.h"
#include "widgets/waitcursor.h"
#include "widgets/windowgeometry.h"

#include <QDataWidgetMapper>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const int RowHeight = 25;
const int CodeColumnWidth = 80;
const int NameCharacters = 20;
const QColor OddRow(239, 244, 251);
const QString IncompleteBank = QStringLiteral("银行数据不完整！请恢复备份数据或者升级此银行数据！");

QWidget *makePanel(QWidget *parent, const QString &name, int height)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setFixedHeight(height);
    return panel;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, QPoint position)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(name);
    result->move(position);
    return result;
}

bool isEnterKey(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

void makeRed(QLabel *label, int pixelSize)
{
    label->setFont(Fonts::font(QStringLiteral("Tahoma"), pixelSize));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    label->adjustSize();
}

// Tab reaches the buttons, a click does not move the focus to them: a name being typed stays
// in its editor until the button hands it over (storeTypedName).
QToolButton *speedButton(QWidget *parent, const QString &name, const QString &text, QRect place)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(place);
    return button;
}
} // namespace

BankDialog::BankDialog(const QString &bankListStatement, const std::optional<Bank> &earlierBank,
                       QWidget *parent)
    : QDialog(parent), m_bankListStatement(bankListStatement), m_earlierBank(earlierBank),
      m_banks(new BankListModel(Connection::catalogueName(), this))
{
    setupWindow();
    setupTopPanel();
    setupGrid();
    setupBottomPanel();
    fitNameEditor();
    setupNameEditor();
    setupFocus();
}

void BankDialog::setupWindow()
{
    setObjectName(QStringLiteral("BankListForm"));
    setWindowTitle(QStringLiteral("银行选择"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // A dialog without owner is centred on the screen when it is first shown.
    setFixedSize(375, 447);
    WindowGeometry::keep(this, objectName());
    setFont(Fonts::windowFont());
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void BankDialog::setupTopPanel()
{
    QWidget *panel = makePanel(this, QStringLiteral("Panel1"), 57);
    label(panel, QStringLiteral("Label1"), QStringLiteral("最近使用了："), {12, 8})->adjustSize();
    makeRed(label(panel, QStringLiteral("Label2"),
                  QStringLiteral("选择项目后双击或者点击“确定”。使用最近项目请点击"), {12, 34}),
            11);
    QToolButton *here = speedButton(panel, QStringLiteral("LastBankButton"), QStringLiteral("这里"),
                                    {306, 30, 49, 22});
    connect(here, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &BankDialog::LastBankButtonClick));

    m_lastBankEdit = new QLineEdit(panel);
    // Misspelt on purpose: the window's control has always had this name, and tests that drive
    // the dialog from outside find the editor by it.
    m_lastBankEdit->setObjectName(QStringLiteral("LaskBankEdit"));
    m_lastBankEdit->setGeometry(78, 5, 295, 20);
    m_lastBankEdit->setEnabled(false); // shown, never changed by the user
    layout()->addWidget(panel);
}

void BankDialog::setupGrid()
{
    auto *group = new QGroupBox(QStringLiteral("栏目列表"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);

    m_grid = new QTableView(group);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_banks);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers); // names change below the grid
    m_grid->setWordWrap(false);
    m_grid->setItemDelegate(new CellPaintDelegate(&BankDialog::DBGridEh1DrawColumnCell, m_grid));
    m_grid->verticalHeader()->setMinimumSectionSize(RowHeight);
    m_grid->verticalHeader()->setDefaultSectionSize(RowHeight);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setHighlightSections(true); // marks the current record
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->horizontalHeader()->setSectionsMovable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setTabKeyNavigation(false); // Tab leaves the grid for the editor and the buttons
    m_fitter = new ColumnFitter(m_grid);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            VelmoraApplication::guarded(this, &BankDialog::currentRowChanged));

    // No footer row under the grid: an empty coloured bar read as something missing.
    layout->addWidget(m_grid);
    static_cast<QVBoxLayout *>(this->layout())->addWidget(group, 1);
}

void BankDialog::setupBottomPanel()
{
    QWidget *panel = makePanel(this, QStringLiteral("Panel2"), 39);
    QToolButton *ok =
        speedButton(panel, QStringLiteral("OKButton"), QStringLiteral("确定"), {229, 6, 66, 29});
    QToolButton *cancel = speedButton(panel, QStringLiteral("CancelButton"), QStringLiteral("取消"),
                                      {300, 6, 63, 29});
    connect(ok, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &BankDialog::OKButtonClick));
    connect(cancel, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &BankDialog::CancelButtonClick));
    makeRed(label(panel, QStringLiteral("Label3"), QStringLiteral("定义项目名称："), {8, 16}), 12);

    m_nameEdit = new QLineEdit(panel);
    m_nameEdit->setObjectName(QStringLiteral("DBEditEh1"));
    m_nameEdit->setGeometry(88, 13, 121, 20);
    m_nameEdit->setReadOnly(true); // until it is bound to a list that takes new names
    layout()->addWidget(panel);
}

// The name editor shows a name of 20 Chinese characters whole. The dialog grows to the right for
// it; the buttons and the last-bank editor keep their distance from its right edge.
void BankDialog::fitNameEditor()
{
    const int grow =
        EditorWidth::forChineseCharacters(m_nameEdit, NameCharacters) - m_nameEdit->width();
    if (grow <= 0)
        return;
    m_nameEdit->resize(m_nameEdit->width() + grow, m_nameEdit->height());
    for (const char *name : {"OKButton", "CancelButton"}) {
        auto *button = findChild<QToolButton *>(QLatin1String(name));
        button->move(button->x() + grow, button->y());
    }
    m_lastBankEdit->resize(m_lastBankEdit->width() + grow, m_lastBankEdit->height());
    setFixedSize(width() + grow, height());
}

// The editor hands its text to the current row when it loses the focus; the row keeps it until
// the current row moves (stored) or the dialog closes (dropped).
void BankDialog::setupNameEditor()
{
    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setModel(m_banks);
    m_mapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
}

// Tab goes from the grid through the name editor to 这里, 确定 and 取消; the grid has the
// focus first, so the arrow keys choose a bank at once.
void BankDialog::setupFocus()
{
    QWidget *chain[] = {m_grid, m_nameEdit,
                        findChild<QToolButton *>(QStringLiteral("LastBankButton")),
                        findChild<QToolButton *>(QStringLiteral("OKButton")),
                        findChild<QToolButton *>(QStringLiteral("CancelButton"))};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    m_grid->setFocus();
}

void BankDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return; // loaded once, not again when the window comes back from the taskbar
    m_shown = true;
    FormShow();
}

void BankDialog::FormShow()
{
    if (loadLastBank())
        loadBankList();
}

bool BankDialog::loadLastBank()
{
    try {
        if (const std::optional<Bank> lastBank = LastBank::read())
            m_lastBankEdit->setText(lastBank->name);
    } catch (const AppError &error) {
        Messages::showDatabaseError(error);
        return false;
    }
    return true;
}

void BankDialog::loadBankList()
{
    try {
        m_banks->load(m_bankListStatement);
    } catch (const AppError &error) {
        Messages::showDatabaseError(error);
        return;
    }
    m_fitter->fitToContents();
    const QStringList missing = m_banks->missingFields();
    if (!missing.isEmpty())
        Messages::showWarning(this, BankListModel::missingFieldsText(missing));
    if (m_banks->rowCount() == 0)
        return;
    m_grid->setCurrentIndex(m_banks->index(0, 0));
    const int codeColumn = m_banks->columnOf(BankListModel::codeField());
    if (codeColumn >= 0)
        m_fitter->setWidth(codeColumn, CodeColumnWidth);
    bindNameEditor();
}

void BankDialog::bindNameEditor()
{
    const int nameColumn = m_banks->columnOf(BankListModel::nameField());
    if (nameColumn < 0)
        return;
    m_mapper->addMapping(m_nameEdit, nameColumn);
    m_mapper->setCurrentIndex(currentRow());
    // A list that cannot store a name says so at once, rather than when the row moves.
    m_nameEdit->setReadOnly(!m_banks->canRename());
}

void BankDialog::currentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (previous.isValid() && previous.row() != current.row()) {
        try {
            m_banks->postRow(previous.row());
        } catch (const AppError &error) {
            Messages::showDatabaseError(error);
        }
    }
    m_mapper->setCurrentIndex(current.row());
}

void BankDialog::DBGridEh1DrawColumnCell(QStyleOptionViewItem &option, const QModelIndex &index)
{
    const int recNo = index.row() + 1;
    const QColor background = recNo % 2 != 0 ? OddRow : QColor(Qt::white);
    option.backgroundBrush = background;
    // The selected row keeps its background; only its text turns red.
    option.palette.setColor(QPalette::Highlight, background);
    if (option.state & QStyle::State_Selected)
        option.palette.setColor(QPalette::HighlightedText, Qt::red);
}

void BankDialog::OKButtonClick()
{
    if (!storeTypedName())
        return;
    // The name as the row holds it now: handed over by the editor, stored or not.
    const int row = currentRow();
    const Bank bank{m_banks->text(row, BankListModel::nameField()),
                    m_banks->text(row, BankListModel::codeField())};
    if (BlankText::isBlank(bank.code)) {
        Messages::showInfo(this, IncompleteBank);
        return;
    }
    const QString problem = BankCode::problem(bank.code);
    if (!problem.isEmpty()) {
        Messages::showWarning(this, problem);
        return;
    }
    // A bank without its account table is not remembered.
    if (!AccountListOpener::tableFound(bank, this) || !rememberLastBank(bank))
        return;
    openAccountList(bank, true);
}

void BankDialog::DBGridEh1DblClick()
{
    OKButtonClick();
}

void BankDialog::LastBankButtonClick()
{
    if (!storeTypedName())
        return;
    // A failure to read goes to the error handler.
    std::optional<Bank> bank = LastBank::read();
    if (!bank)
        bank = m_earlierBank;
    if (!bank) {
        Messages::showPlain(QStringLiteral("您还没有使用过栏目的记录!"));
        return;
    }
    AccountListOpener::requireComplete(*bank);
    openAccountList(*bank, false);
}

void BankDialog::CancelButtonClick()
{
    reject();
}

void BankDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Enter on a button that has the focus presses it, as Space does.
    auto *button = qobject_cast<QToolButton *>(focusWidget());
    if (button && isEnterKey(event) && button->window() == this) {
        button->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void BankDialog::done(int result)
{
    QDialog::done(result);
    // After the editor has let go of the focus: what it handed over goes with the dialog.
    m_banks->dropPendingChanges();
}

// A table that cannot be read is reported here; a write that fails goes to the error handler.
bool BankDialog::rememberLastBank(const Bank &bank)
{
    // Read-only files still show their accounts; only the last bank is not remembered.
    if (Connection::isReadOnly(Connection::catalogueName())) {
        Messages::showStatusNote(
            QStringLiteral("数据文件是只读的，本次选择的银行没有记为最近使用。"));
        return true;
    }
    const WaitCursor waiting;
    try {
        LastBank::remember(bank.name, bank.code);
    } catch (const LastBank::Unreadable &error) {
        Messages::showDatabaseError(error);
        return false;
    }
    return true;
}

// A click on a button leaves the focus in the editor, so a name still being typed has not
// reached its row: it is handed over and stored before the button does its work.
bool BankDialog::storeTypedName()
{
    const int row = currentRow();
    if (row < 0 || !m_banks->canRename())
        return true;
    m_mapper->submit();
    try {
        m_banks->postRow(row);
    } catch (const AppError &error) {
        Messages::showDatabaseError(error);
        return false;
    }
    return true;
}

void BankDialog::openAccountList(const Bank &bank, bool showInLastBankEdit)
{
    if (!AccountListOpener::open(bank, this))
        return;
    m_earlierBank = bank;
    emit bankUsed(bank);
    if (showInLastBankEdit)
        m_lastBankEdit->setText(bank.name);
}

int BankDialog::currentRow() const
{
    return m_grid->currentIndex().row();
}

bool BankDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        isEnterKey(static_cast<QKeyEvent *>(event))) {
        VelmoraApplication::guard([this] { OKButtonClick(); });
        return true;
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        VelmoraApplication::guard([this] { DBGridEh1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
