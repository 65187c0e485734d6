/*
 * Builds the first window with a column holding the last-use button, then in FormCreate makes the
 * config folder, sets the current category to 1, checks that the accounts database exists, builds
 * the two connection strings in AppState, points both connections at them, and finally puts the
 * last bank's name on the button. The order in the constructor matters because readLastBank writes
 * to the button made in setupCommandColumn.
 */
#include "shell/mainform.h"

#include "shell/appstate.h"
#include "shell/messages.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/dataset.h"
#include "store/paths.h"
#include "store/settings.h"
#include "store/statements.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QToolButton>
#include <QVBoxLayout>

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setupWindow();
    setupCommandColumn();
    FormCreate();
}

void TMainForm::setupWindow()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Velmora流水账管理系统"));
    resize(1128, 751);
}

void TMainForm::setupCommandColumn()
{
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("Panel2"));
    m_lastUseButton = new QToolButton(column);
    m_lastUseButton->setObjectName(QStringLiteral("LastUseButton"));
    m_lastUseButton->setText(QStringLiteral("最近使用"));
    m_lastUseButton->setGeometry(0, 5, 182, 65);
    setCentralWidget(column);
}

void TMainForm::FormCreate()
{
    QDir().mkpath(Paths::configDir());
    AppState::CurrentCategory = QStringLiteral("1");
    if (!QFileInfo::exists(Paths::accountsDatabase())) {
        ShowWarning(this, QStringLiteral("找不到数据库文件，请检查文件完整！"));
        // Queued, so the quit is taken only once the event loop runs; the rest of FormCreate still
        // runs in the meantime.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    configureConnections();
    readLastBank();
}

void TMainForm::configureConnections()
{
    const QString password = Settings::databasePassword();
    // The accounts string is built whole: the provider prefix, the program's folder, then the rest
    // that carries the password.
    AppState::AccountsConnectionString = ConnectionString::providerPrefix() + Paths::exeDir() +
                                         ConnectionString::accountsRest(password);
    AppState::CatalogueConnectionString +=
        Paths::exeDir() + ConnectionString::catalogueRest(password);
    Connection::configure(AppState::AccountsConnection(), AppState::AccountsConnectionString);
    Connection::configure(AppState::CatalogueConnection(), AppState::CatalogueConnectionString);
}

void TMainForm::readLastBank()
{
    DataSet lastBank(AppState::CatalogueConnection());
    try {
        lastBank.open(Statements::selectLastBank());
    } catch (const AppError &error) {
        // A failed read leaves the button with its default caption.
        ShowDatabaseError(error.text());
        return;
    }
    // An empty result keeps the default caption as well.
    if (!lastBank.isEmpty())
        m_lastUseButton->setText(lastBank.text(QStringLiteral("F_BankName")));
}
