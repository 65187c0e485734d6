#pragma once

#include "store/snapshot.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class OnlineSnapshot;
class QLabel;
class QPushButton;
class QTableWidget;

// 备份与恢复: the snapshots of the local files, a snapshot on request, a restore and the removal
// of a snapshot. On a server it says who keeps the backups. After a restore the connections
// follow the restored files and restored() tells the main window to read them again.
class BackupWindow : public QDialog
{
    Q_OBJECT

public:
    explicit BackupWindow(QWidget *parent = nullptr);
    ~BackupWindow() override;

signals:
    void restored();

private:
    void setupWindow();
    void setupList();
    void setupButtons();
    void reload();
    void setBusy(const QString &status);
    void setIdle(const QString &status);
    std::optional<Snapshot> selected() const;

    void startSnapshot(Snapshot::Kind kind, void (BackupWindow::*done)(bool));
    void takeSnapshot();
    void snapshotTaken(bool ok);
    void restoreSelected();
    bool askRestore(const Snapshot &snapshot);
    void beforeRestoreTaken(bool ok);
    void finishRestore(const std::optional<Snapshot> &before);
    void deleteSelected();
    void showHistory(const QDateTime &since);

    QString m_root;
    bool m_onServer = false;
    QList<Snapshot> m_snapshots;
    std::optional<Snapshot> m_restoring;
    OnlineSnapshot *m_snapshot = nullptr;
    QLabel *m_place = nullptr;
    QLabel *m_status = nullptr;
    QTableWidget *m_list = nullptr;
    QPushButton *m_take = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_history = nullptr;
    QPushButton *m_close = nullptr;
};
