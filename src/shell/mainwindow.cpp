#include "shell/mainwindow.h"

#include "accounts/accountlistopener.h"
#include "banks/bankdialog.h"
#include "shell/aboutbox.h"
#include "shell/accessoffer.h"
#include "shell/backupwindow.h"
#include "shell/badpictures.h"
#include "shell/bannerpanel.h"
#include "shell/catalogueopener.h"
#include "shell/cataloguepicture.h"
#include "shell/commandline.h"
#include "shell/databasedialog.h"
#include "shell/deferredpicture.h"
#include "shell/helpwindow.h"
#include "shell/latepictures.h"
#include "shell/placeholderpicture.h"
#include "shell/serverstart.h"
#include "shell/templateimport.h"
#include "store/apperror.h"
#include "store/catalogue.h"
#include "store/connection.h"
#include "store/databaseconnections.h"
#include "store/datastate.h"
#include "store/lastbank.h"
#include "store/paths.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "widgets/textdecoder.h"
#include "widgets/velmoraapplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {
// Geometry of the window as it was designed; the top band's buttons keep their distance from
// its right edge.
const int DesignWidth = 1128;
const int BannerButtonWidth = 36; // a picture of 32 and its two-character caption
const int DesignHeight = 751;

const QString ConfigError = QStringLiteral("配置错误！或此栏目未授权，请联系作者！");
const QString DataError = QStringLiteral("数据异常！请检查数据完整！");

// Long enough to span the events of one drag or maximise, short enough to feel immediate.
const int ResizeSettleMs = 100;

QWidget *whitePanel(const QString &name, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setupWindow();
    setupBanner();
    setupCommandColumn();
    setupCatalogue();
    setupStatusBar();
    setupTimers();
    // Nothing that goes wrong while the window is made may end the program.
    VelmoraApplication::guard([this] { FormCreate(); });
}

void MainWindow::setupWindow()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora流水账管理系统"));
    setWindowIcon(Artwork::windowIcon());
    setFont(Fonts::windowFont());
    // Restored from maximised at its design size, or the screen's where that is smaller (a
    // 1024 × 768 screen would hide the band's right end).
    QSize size(DesignWidth, DesignHeight);
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableSize());
    resize(size);

    auto *client = new QWidget(this);
    auto *rows = new QVBoxLayout(client);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_body = new QHBoxLayout;
    m_body->setSpacing(0);
    rows->addLayout(m_body, 1);
    setCentralWidget(client);
}

void MainWindow::setupBanner()
{
    m_banner = new BannerPanel(centralWidget());
    m_banner->setObjectName(QStringLiteral("Panel1"));
    m_banner->setFixedHeight(97);
    static_cast<QVBoxLayout *>(centralWidget()->layout())->insertWidget(0, m_banner);

    QToolButton *help = addBannerButton(QStringLiteral("SpeedButton1"), QStringLiteral("帮助"),
                                        1041, 69, Artwork::Picture::Help, true);
    connect(help, &QToolButton::clicked, this, [this] { HelpWindow(this).exec(); });
    addBannerButton(QStringLiteral("SpeedButton2"), QStringLiteral("联系"), 1003, 70,
                    Artwork::Picture::Phone, false);
    QToolButton *exit = addBannerButton(QStringLiteral("SpeedButton3"), QStringLiteral("退出"),
                                        1079, 69, Artwork::Picture::Exit, true);
    connect(exit, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &MainWindow::exitClicked));
}

QToolButton *MainWindow::addBannerButton(const QString &name, const QString &caption, int left,
                                         int top, Artwork::Picture picture, bool visible)
{
    // The picture and its caption are one button: a click on either acts. On hover the band
    // lightens a little under it and the caption stays white on teal.
    auto *button = new QToolButton(m_banner);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(Artwork::picture(picture));
    button->setIconSize({32, 32});
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFont(Fonts::font(QStringLiteral("宋体"), 15));
    button->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: transparent; border: none; padding: 0; }"
        "QToolButton:hover { background: rgba(255, 255, 255, 48); border-radius: 4px; }"
        "QToolButton:pressed { background: rgba(0, 0, 0, 48); }"));
    button->resize(BannerButtonWidth, 56);
    button->setVisible(visible);
    m_banner->placeAtRight(button, left - (BannerButtonWidth - 32) / 2, top - 34, DesignWidth);
    return button;
}

void MainWindow::setupCommandColumn()
{
    QWidget *column = whitePanel(QStringLiteral("Panel2"), centralWidget());
    column->setFixedWidth(185);
    m_body->addWidget(column);

    m_lastUseButton = addCommand(column, QStringLiteral("LastUseButton"),
                                 QStringLiteral("最近使用"), 5, Artwork::Picture::LastUse);
    m_lastUseButton->setFont(Fonts::font(QStringLiteral("Tahoma"), 11, true));
    QPalette palette = m_lastUseButton->palette();
    palette.setColor(QPalette::ButtonText, Qt::red);
    m_lastUseButton->setPalette(palette);
    connect(m_lastUseButton, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &MainWindow::LastUseButtonClick));

    QToolButton *privateButton =
        addCommand(column, QStringLiteral("PrivateButton"), QStringLiteral("对私账户"), 70,
                   Artwork::Picture::PrivateAccounts);
    connect(privateButton, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &MainWindow::PrivateButtonClick));
    QToolButton *publicButton =
        addCommand(column, QStringLiteral("PublicButton"), QStringLiteral("对公账户"), 135,
                   Artwork::Picture::PublicAccounts);
    connect(publicButton, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &MainWindow::PublicButtonClick));
    QToolButton *inputButton =
        addCommand(column, QStringLiteral("InputButton"), QStringLiteral("模板导入"), 200,
                   Artwork::Picture::Import);
    connect(inputButton, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &MainWindow::InputButtonClick));
    QToolButton *about = addCommand(column, QStringLiteral("SetButton"), QStringLiteral("联系我们"),
                                    265, Artwork::Picture::ContactUs);
    connect(about, &QToolButton::clicked, this, [this] { AboutBox(this).exec(); });
    QToolButton *data = addCommand(column, QStringLiteral("DataButton"),
                                   QStringLiteral("设置数据库"), 330, Artwork::Picture::Database);
    connect(data, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &MainWindow::DataButtonClick));
    QToolButton *backup = addCommand(column, QStringLiteral("BackupRestoreButton"),
                                     QStringLiteral("备份与恢复"), 395, Artwork::Picture::Backup);
    connect(backup, &QToolButton::clicked, this,
            VelmoraApplication::guarded(this, &MainWindow::BackupButtonClick));
    column->setMinimumHeight(column->childrenRect().bottom() + 1); // no command cut off
}

QToolButton *MainWindow::addCommand(QWidget *column, const QString &name, const QString &caption,
                                    int top, Artwork::Picture picture)
{
    auto *button = new QToolButton(column);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(Artwork::picture(picture));
    button->setIconSize({32, 32});
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setGeometry(0, top, 182, 65);
    return button;
}

void MainWindow::setupCatalogue()
{
    QWidget *area = whitePanel(QStringLiteral("Panel3"), centralWidget());
    m_body->addWidget(area, 1);
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);

    auto *group = new QGroupBox(QStringLiteral("项目总表"), area);
    group->setObjectName(QStringLiteral("GroupBox1"));
    areaLayout->addWidget(group);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(2, 2, 2, 2);

    m_listView = new QListWidget(group);
    m_listView->setObjectName(QStringLiteral("ListView1"));
    m_listView->setViewMode(QListView::IconMode);
    m_listView->setMovement(QListView::Static);
    // Fixed: the window's resize reload lays the catalogue out anew; adjusting by itself the view
    // would lay it out a second time, also each time its scroll bar comes or goes.
    m_listView->setResizeMode(QListView::Fixed);
    m_listView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listView->setIconSize(CataloguePicture::cellSize());
    m_listView->setGridSize({150, 72}); // the picture and two lines of caption
    m_listView->setWordWrap(true);
    m_listView->setFrameShape(QFrame::NoFrame);
    // At least one picture with its caption, and the scroll bar beside it.
    m_listView->setMinimumSize(
        m_listView->gridSize() +
        QSize(m_listView->style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0));
    groupLayout->addWidget(m_listView);

    const auto touched = [this] { m_shownUntouched = false; };
    connect(m_listView->selectionModel(), &QItemSelectionModel::currentChanged, this, touched);
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this, touched);
    connect(m_listView->verticalScrollBar(), &QScrollBar::valueChanged, this, touched);

    auto *opener = new CatalogueOpener(m_listView);
    connect(opener, &CatalogueOpener::openRequested, this, &MainWindow::openEntry);
    m_listView->setFocus(); // the arrow keys move across the catalogue from the start
}

void MainWindow::openEntry(QListWidgetItem *item)
{
    VelmoraApplication::guard([this, item] { ListView1SelectItem(item, true); });
}

void MainWindow::setupStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setFixedHeight(19);
    const auto addPanel = [bar](const QString &text, int width) {
        auto *panel = new QLabel(text, bar);
        panel->setTextFormat(Qt::PlainText);
        panel->setFixedWidth(width);
        bar->addWidget(panel);
        return panel;
    };
    addPanel(QStringLiteral("登陆状态："), 65);
    // What is open, or which tables are missing: it may be longer than the designed 80.
    m_dataState = addPanel(QString(), 80);
    m_dataState->setMinimumWidth(80);
    m_dataState->setMaximumWidth(QWIDGETSIZE_MAX);
    addPanel(QStringLiteral("版本号："), 50);
    addPanel(QStringLiteral("V") + CommandLine::version(), 50);
    addPanel(QStringLiteral("更新公告："), 65);
    addPanel(QStringLiteral("见项目主页"), 100);
    setStatusBar(bar);
}

void MainWindow::setupTimers()
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this,
            VelmoraApplication::guarded(this, &MainWindow::refreshTitle));
    m_timer->start();

    // A drag or a maximise sends a burst of resizes; the catalogue is read once at its end.
    m_resizeReload = new QTimer(this);
    m_resizeReload->setSingleShot(true);
    m_resizeReload->setInterval(ResizeSettleMs);
    connect(m_resizeReload, &QTimer::timeout, this,
            VelmoraApplication::guarded(this, &MainWindow::resizeSettled));
}

void MainWindow::FormCreate()
{
    QDir().mkpath(Paths::configDir());
    DatabaseConnections::configure();
    switch (ServerStart(this, &MainWindow::reconnect).run()) {
    case ServerStart::Outcome::Quit:
        m_leaving = true;
        quitFromMainLoop();
        return;
    case ServerStart::Outcome::LocalFiles:
        checkLocalFiles();
        break;
    case ServerStart::Outcome::Server:
        break;
    }
    readLastBank();
}

void MainWindow::checkLocalFiles()
{
    if (!QFileInfo::exists(Paths::accountsDatabase())) {
        Messages::showWarning(this, QStringLiteral("找不到数据库文件，请检查文件完整！"));
        quitFromMainLoop();
    } else if (AccessOffer::needed()) {
        AccessOffer::offer(this);
    } else if (const QString problem = Connection::formatProblem(Paths::accountsDatabase());
               !problem.isEmpty()) {
        // Said now, not first when an account list fails: an Access file copied over from
        // Windows is there but of no use until it is converted.
        Messages::showWarning(this, problem);
    }
}

// A quit asked for before the event loop runs would be taken by the loop of the first message box
// shown on the way and lost; it waits until the program's own loop runs with no box open.
void MainWindow::quitFromMainLoop()
{
    QTimer::singleShot(0, this, [this] {
        if (QThread::currentThread()->loopLevel() == 1 && !QApplication::activeModalWidget())
            QCoreApplication::quit();
        else
            QTimer::singleShot(ResizeSettleMs, this, [this] { quitFromMainLoop(); });
    });
}

// The connections let go of what they had open and follow velmora.ini anew; they reopen on
// first use.
void MainWindow::reconnect()
{
    DatabaseConnections::configure();
}

void MainWindow::readLastBank()
{
    std::optional<Bank> lastBank;
    try {
        lastBank = LastBank::read();
    } catch (const AppError &error) {
        Messages::showDatabaseError(error);
    }
    if (lastBank)
        m_lastUseButton->setText(lastBank->name);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        VelmoraApplication::guard([this] { FormShow(); });
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void MainWindow::FormShow()
{
    // The resizes that come with showing are covered by this load.
    m_resizeReload->stop();
    if (m_leaving)
        return;
    PrivateButtonClick();
    m_shownUntouched = true;
}

void MainWindow::FormResize()
{
    m_resizeReload->start();
}

// A window manager places or maximises a window just after showing it. While nobody has touched
// the catalogue since the show, a reload would show just what is there: it is only laid out
// again for the new size.
void MainWindow::resizeSettled()
{
    if (std::exchange(m_shownUntouched, false)) {
        m_listView->doItemsLayout();
        return;
    }
    PrivateButtonClick();
}

void MainWindow::PrivateButtonClick()
{
    loadCategory(1);
}

void MainWindow::InputButtonClick()
{
    // The connections let go of the files the import replaces.
    if (!TemplateImport::run(this, &MainWindow::reconnect))
        return;
    m_dataStateKnown = false;
    readLastBank();
    loadCategory(m_category);
}

void MainWindow::PublicButtonClick()
{
    loadCategory(2);
}

void MainWindow::loadCategory(int category)
{
    m_shownUntouched = false;
    m_category = category;
    m_listView->clear();
    m_listView->setIconSize(CataloguePicture::cellSize());

    // Item i shows picture i because each item carries its own. The pictures in view are made
    // as their rows arrive; the bytes of the others are looked at and let go, to be read again
    // when their entries scroll into view. An entry whose picture is damaged shows its caption
    // instead and still opens; one message names them all.
    CataloguePicture pictures;
    const int inView = entriesInView();
    // A screenful per read, and not a handful: the window may have grown since the load.
    auto late = std::make_shared<LatePictures>(category, inView, qMax(inView, 64));
    BadPictures bad;
    try {
        Catalogue::read(category, [&](const Catalogue::Entry &entry) {
            const int position = m_listView->count();
            QIcon picture;
            try {
                if (position < inView) {
                    picture = QIcon(pictures.load(entry.image));
                } else {
                    CataloguePicture::check(entry.image);
                    late->add(entry.name);
                    picture = QIcon(
                        new DeferredPicture([late, position] { return late->take(position); }));
                }
            } catch (const AppError &error) {
                bad.add(entry.name, error.text());
                if (position >= inView)
                    late->add(entry.name); // keeps the later positions in step
                picture = QIcon(PlaceholderPicture::make(entry.name));
            }
            m_listView->addItem(new QListWidgetItem(picture, entry.name));
            return true;
        });
    } catch (const AppError &error) {
        emit catalogueRead();
        showDataState();
        Messages::showDatabaseError(error);
        return;
    }
    emit catalogueRead();
    showDataState();
    // The keyboard starts at the first entry, marked but not selected: nothing opens by itself.
    if (m_listView->count() > 0)
        m_listView->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    bad.report(this);
}

// Looked at once per connection: the catalogue loads again on every resize.
void MainWindow::showDataState()
{
    if (std::exchange(m_dataStateKnown, true))
        return;
    m_dataState->setText(DataState::summary());
}

// Whole and part cells of the list's first screen, before any scrolling.
int MainWindow::entriesInView() const
{
    const QSize cell = m_listView->gridSize();
    const QSize area = m_listView->viewport()->size();
    const int columns = qMax(1, area.width() / cell.width());
    const int rows = (area.height() + cell.height() - 1) / cell.height();
    return columns * qMax(1, rows);
}

void MainWindow::ListView1SelectItem(QListWidgetItem *item, bool selected)
{
    if (!selected || !item)
        return;
    const QString caption = item->text();

    std::optional<QString> bankList;
    try {
        bankList = Catalogue::bankListStatement(m_category, caption);
    } catch (const AppError &) {
        Messages::showInfo(this, ConfigError);
        return;
    }
    try {
        if (!bankList)
            throw AppError(DataError);
        auto dialog = std::make_unique<BankDialog>(*bankList, m_lastBank);
        dialog->setWindowTitle(caption + QStringLiteral("----列表"));
        connect(dialog.get(), &BankDialog::bankUsed, this, &MainWindow::bankUsed);
        dialog->exec();
    } catch (const std::exception &) {
        // Whatever went wrong, the user is told the same thing.
        throw AppError(DataError);
    }
}

void MainWindow::LastUseButtonClick()
{
    std::optional<Bank> bank;
    try {
        bank = LastBank::read();
    } catch (const AppError &) {
        Messages::showInfo(this, ConfigError);
        return;
    }
    if (!bank) {
        Messages::showPlain(QStringLiteral("您还没有使用过栏目的记录!"));
        // A bank chosen earlier in this run still opens; without one, that was all.
        bank = m_lastBank;
        if (!bank)
            return;
    }
    AccountListOpener::requireComplete(*bank);
    if (AccountListOpener::open(*bank, this))
        bankUsed(*bank);
}

void MainWindow::bankUsed(const Bank &bank)
{
    m_lastBank = bank;
    m_lastUseButton->setText(bank.name);
}

// The account windows are modal: none is open while this runs, so the switch happens at once.
void MainWindow::DataButtonClick()
{
    if (DatabaseDialog(this).exec() != QDialog::Accepted)
        return;
    reconnect();
    m_dataStateKnown = false;
    // A bank chosen on the other database may not be on this one.
    m_lastBank.reset();
    m_lastUseButton->setText(QStringLiteral("最近使用"));
    readLastBank();
    loadCategory(m_category);
}

void MainWindow::BackupButtonClick()
{
    BackupWindow window(this);
    // The restored files may lack the bank chosen before.
    connect(&window, &BackupWindow::restored, this, [this] {
        m_dataStateKnown = false;
        m_lastBank.reset();
        m_lastUseButton->setText(QStringLiteral("最近使用"));
        readLastBank();
        loadCategory(m_category);
    });
    window.exec();
}

void MainWindow::exitClicked()
{
    close();
}

void MainWindow::refreshTitle()
{
    setWindowTitle(applicationTitle());
}
