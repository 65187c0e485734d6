/*
 * Lets the user pick the local files or a PostgreSQL server, and checks the choice on OK before
 * writing it. For a server, a name must be given and a test connection must succeed and find
 * tables; for local files, both database files must exist. The form is filled from the saved
 * settings, or from defaults when they cannot be read, plus the password held in memory. chosen()
 * and password() read the widgets again each time they are called. Testing and copying act on the
 * current fields and save nothing.
 */
#include "shell/databasedialog.h"

#include "shell/servercopydialog.h"
#include "store/apperror.h"
#include "store/connection.h"
#include "store/paths.h"
#include "store/serverpassword.h"
#include "widgets/backgroundcall.h"
#include "widgets/messages.h"
#include "widgets/waitcursor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QPushButton *commandButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}
} // namespace

DatabaseDialog::DatabaseDialog(QWidget *parent) : QDialog(parent)
{
    setupWindow();
    // setupChoice comes first because the later setups connect to m_server's toggle.
    setupChoice();
    setupServerFields();
    setupServerCommands();
    setupButtons();
    // Defaults are used when the settings cannot be read, so the dialog still opens and can write
    // good settings.
    DatabaseSettings settings;
    try {
        settings = DatabaseSettings::read();
    } catch (const AppError &) {
        // Said at start already; here such a setting gets mended.
    }
    fill(settings);
}

void DatabaseDialog::setupWindow()
{
    setObjectName(QStringLiteral("DatabaseDialog"));
    setWindowTitle(QStringLiteral("设置数据库"));
    setModal(true);
    setMinimumWidth(460);
    new QVBoxLayout(this);
}

void DatabaseDialog::setupChoice()
{
    m_local = new QRadioButton(
        QStringLiteral("本机文件（DATA 文件夹里的数据库文件，一台电脑使用）"), this);
    m_local->setObjectName(QStringLiteral("LocalButton"));
    m_server = new QRadioButton(QStringLiteral("数据库服务器（PostgreSQL，几台电脑共用）"), this);
    m_server->setObjectName(QStringLiteral("ServerButton"));
    layout()->addWidget(m_local);
    layout()->addWidget(m_server);
}

void DatabaseDialog::setupServerFields()
{
    m_serverBox = new QGroupBox(QStringLiteral("服务器"), this);
    m_serverBox->setObjectName(QStringLiteral("ServerBox"));
    auto *form = new QFormLayout(m_serverBox);
    m_host = lineEdit(QStringLiteral("HostEdit"), m_serverBox);
    m_port = new QSpinBox(m_serverBox);
    m_port->setObjectName(QStringLiteral("PortEdit"));
    m_port->setRange(1, 65535);
    // Without the group separator, a port shows as 5432 rather than with a thousands mark.
    m_port->setGroupSeparatorShown(false);
    m_name = lineEdit(QStringLiteral("NameEdit"), m_serverBox);
    m_user = lineEdit(QStringLiteral("UserEdit"), m_serverBox);
    m_sslMode = new QComboBox(m_serverBox);
    m_sslMode->setObjectName(QStringLiteral("SslModeBox"));
    m_sslMode->addItems(ServerSettings::sslModes());
    m_password = lineEdit(QStringLiteral("PasswordEdit"), m_serverBox);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("空：用 PostgreSQL 的密码文件 ~/.pgpass"));
    form->addRow(QStringLiteral("主机 Host"), m_host);
    form->addRow(QStringLiteral("端口 Port"), m_port);
    form->addRow(QStringLiteral("数据库 Name"), m_name);
    form->addRow(QStringLiteral("用户 User"), m_user);
    form->addRow(QStringLiteral("加密 SslMode"), m_sslMode);
    form->addRow(QStringLiteral("密码"), m_password);
    auto *note = new QLabel(
        QStringLiteral("密码只留在内存里，不写入任何文件；程序退出后要重新输入。"), m_serverBox);
    note->setWordWrap(true);
    form->addRow(note);
    layout()->addWidget(m_serverBox);
    // The box, and the test and copy buttons made next, are enabled only while the server choice
    // is ticked.
    connect(m_server, &QRadioButton::toggled, m_serverBox, &QGroupBox::setEnabled);
}

void DatabaseDialog::setupServerCommands()
{
    auto *row = new QHBoxLayout;
    QPushButton *test =
        commandButton(QStringLiteral("TestButton"), QStringLiteral("测试连接"), this);
    QPushButton *copy =
        commandButton(QStringLiteral("CopyButton"), QStringLiteral("复制到服务器"), this);
    row->addWidget(test);
    row->addWidget(copy);
    row->addStretch();
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
    connect(test, &QPushButton::clicked, this, &DatabaseDialog::testConnection);
    connect(copy, &QPushButton::clicked, this, &DatabaseDialog::copyToServer);
    connect(m_server, &QRadioButton::toggled, test, &QPushButton::setEnabled);
    connect(m_server, &QRadioButton::toggled, copy, &QPushButton::setEnabled);
}

void DatabaseDialog::setupButtons()
{
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    layout()->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &DatabaseDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DatabaseDialog::reject);
}

void DatabaseDialog::fill(const DatabaseSettings &settings)
{
    const bool onServer = settings.engine == DatabaseSettings::Engine::PostgreSQL;
    // Checked first, so that the server's fields follow the toggle that may come next.
    m_server->setChecked(true);
    // For the local choice, ticking m_local unticks m_server, whose toggled(false) disables the
    // server box and both command buttons. For the server choice this call changes nothing.
    m_local->setChecked(!onServer);
    m_host->setText(settings.server.host);
    m_port->setValue(settings.server.port);
    m_name->setText(settings.server.name);
    m_user->setText(settings.server.user);
    m_sslMode->setCurrentText(settings.server.sslMode);
    m_password->setText(ServerPassword::value());
}

DatabaseSettings DatabaseDialog::chosen() const
{
    DatabaseSettings settings;
    settings.engine = m_server->isChecked() ? DatabaseSettings::Engine::PostgreSQL
                                            : DatabaseSettings::Engine::SQLite;
    // Host, name and user are trimmed but the password is not. The server fields are filled even
    // when the local files are chosen.
    settings.server.host = m_host->text().trimmed();
    settings.server.port = m_port->value();
    settings.server.name = m_name->text().trimmed();
    settings.server.user = m_user->text().trimmed();
    settings.server.sslMode = m_sslMode->currentText();
    return settings;
}

QString DatabaseDialog::password() const
{
    return m_password->text();
}

bool DatabaseDialog::serverNamed()
{
    if (!chosen().server.name.isEmpty())
        return true;
    // The name is the only field required here; an empty host or user is passed on as it is.
    Messages::showWarning(this, QStringLiteral("请填写服务器上的数据库名（Name）。"));
    m_name->setFocus();
    return false;
}

bool DatabaseDialog::localFilesPresent()
{
    // The first missing file is named, and nothing is written.
    for (const QString &file : {Paths::accountsDatabase(), Paths::catalogueDatabase()}) {
        if (!QFileInfo(file).isFile()) {
            Messages::showWarning(
                this, QStringLiteral("本机没有数据库文件 %1。设置没有改变。").arg(file));
            return false;
        }
    }
    return true;
}

// Only a server that answers and holds the records is switched to.
bool DatabaseDialog::serverReady(const ServerSettings &server)
{
    Connection::TestAnswer answer;
    {
        // The wait cursor is scoped so it is gone before any message box appears. Unlike
        // testConnection, this test runs on the window's thread.
        WaitCursor wait;
        answer = Connection::test(server, password());
    }
    if (!answer.ok) {
        Messages::showError(this, answer.text + QStringLiteral("设置没有改变。"), answer.detail);
        return false;
    }
    // A server that answers but has no tables has not received the records yet, so switching to it
    // is refused.
    if (answer.tables == 0) {
        Messages::showWarning(this,
                              QStringLiteral("服务器数据库 %1 是空的：请先按“复制到服务器”把本机的"
                                             "记录复制过去。设置没有改变。")
                                  .arg(server.where()));
        return false;
    }
    return true;
}

void DatabaseDialog::accept()
{
    const DatabaseSettings settings = chosen();
    if (settings.engine == DatabaseSettings::Engine::PostgreSQL) {
        if (!serverNamed() || !serverReady(settings.server))
            return;
    } else if (!localFilesPresent()) {
        return;
    }
    // The settings are written only after the checks pass, and a failed write keeps the dialog
    // open.
    try {
        settings.write(Paths::settingsFile());
    } catch (const AppError &error) {
        Messages::showError(this, error);
        return;
    }
    // The password is kept only once the settings are written, and only for the server.
    if (settings.engine == DatabaseSettings::Engine::PostgreSQL)
        ServerPassword::set(password());
    QDialog::accept();
}

void DatabaseDialog::testConnection()
{
    if (!serverNamed())
        return;
    Connection::TestAnswer answer;
    {
        WaitCursor wait;
        // On a thread of its own: a server that does not answer leaves the window painting.
        answer = BackgroundCall::run([server = chosen().server, secret = password()] {
            return Connection::test(server, secret);
        });
    }
    if (answer.ok)
        Messages::showInfo(this, answer.text);
    else
        Messages::showError(this, answer.text, answer.detail);
}

void DatabaseDialog::copyToServer()
{
    // Copying needs only a name; it does not test the server first and does not save the settings.
    if (serverNamed())
        ServerCopyDialog::run(this, chosen().server, password());
}
