#pragma once

#include "store/databasesettings.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// 设置数据库: the local files or a PostgreSQL server, a check that the server answers, and the
// copy of the local records to an empty server database. Accepted, the choice is in velmora.ini
// and the password (if one was typed) in memory; the caller reconnects.
class DatabaseDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DatabaseDialog(QWidget *parent = nullptr);

    DatabaseSettings chosen() const;

public slots:
    void accept() override;

private:
    void setupWindow();
    void setupChoice();
    void setupServerFields();
    void setupServerCommands();
    void setupButtons();
    void fill(const DatabaseSettings &settings);

    QString password() const;
    bool serverNamed();
    bool localFilesPresent();
    bool serverReady(const ServerSettings &server);
    void testConnection();
    void copyToServer();

    QRadioButton *m_local = nullptr;
    QRadioButton *m_server = nullptr;
    QGroupBox *m_serverBox = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_user = nullptr;
    QComboBox *m_sslMode = nullptr;
    QLineEdit *m_password = nullptr;
};
