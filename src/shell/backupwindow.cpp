/*
 * Dialog for the snapshots of the local files: a list read from the snapshot folder, a manual
 * snapshot, a restore and a delete. setBusy and setIdle switch the buttons. m_snapshot holds the
 * one running OnlineSnapshot, whose finished signal goes to the handler passed to startSnapshot. A
 * restore runs as a chain: restoreSelected asks the user and checks the snapshot in the
 * background, then starts a before-restore snapshot. beforeRestoreTaken and finishRestore swap the
 * files in and emit restored(). m_restoring carries the chosen snapshot across that asynchronous
 * step.
 */
#include "shell/backupwindow.h"

#include "shell/changehistorywindow.h"
#include "store/apperror.h"
#include "store/backupsettings.h"
#include "store/databaseconnections.h"
#include "store/databasesettings.h"
#include "store/onlinesnapshot.h"
#include "store/paths.h"
#include "store/restorehistory.h"
#include "store/snapshotfolder.h"
#include "store/snapshotrestore.h"
#include "store/snapshotrotation.h"
#include "widgets/backgroundcall.h"
#include "widgets/fonts.h"
#include "widgets/messages.h"
#include "widgets/windowgeometry.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// A negative count means the number is not known and is shown as a dash.
QString countText(qint64 count)
{
    return count < 0 ? QStringLiteral("—") : QString::number(count);
}

QString sizeText(qint64 bytes)
{
    // One decimal in the traditional 1024-based units, so 1536 bytes shows as 1.5 KB.
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

bool onServer()
{
    // Settings that cannot be read count as local files, so the window still opens.
    try {
        return DatabaseSettings::read().engine == DatabaseSettings::Engine::PostgreSQL;
    } catch (const AppError &) {
        return false;
    }
}
} // namespace

// The folder and the server flag are read once, when the window is built.
BackupWindow::BackupWindow(QWidget *parent)
    : QDialog(parent), m_root(Paths::dataDir()), m_onServer(onServer())
{
    setupWindow();
    setupList();
    setupButtons();
    // Last, because reload calls setIdle, which uses the buttons made in setupButtons.
    reload();
}

BackupWindow::~BackupWindow()
{
    // Saved under the object name that setupWindow sets.
    WindowGeometry::save(this, objectName());
}

void BackupWindow::setupWindow()
{
    setObjectName(QStringLiteral("BackupForm"));
    setWindowTitle(QStringLiteral("备份与恢复"));
    setFont(Fonts::windowFont());
    // The default size, replaced by any saved geometry on the next line.
    resize(640, 400);
    WindowGeometry::restore(this, objectName());
    auto *rows = new QVBoxLayout(this);
    m_place = new QLabel(this);
    m_place->setObjectName(QStringLiteral("BackupPlace"));
    m_place->setWordWrap(true);
    m_place->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text, so a folder path is shown exactly as it is.
    m_place->setTextFormat(Qt::PlainText);
    if (m_onServer)
        m_place->setText(QStringLiteral(
            "记录在 PostgreSQL 服务器上：程序不做备份，由服务器的管理员用服务器自己的工具备份和"
            "恢复（例如 pg_dump 整个数据库）。下面列出的是本机文件以前的备份。"));
    else
        m_place->setText(
            QStringLiteral("备份位置：%1。每天第一次启动时自动备份一次，保留最近 "
                           "%2 个每日备份；导入前、恢复前和手动的备份保留到您删除为止。")
                .arg(QDir::toNativeSeparators(SnapshotFolder(m_root).path()))
                .arg(BackupSettings::read().keep));
    rows->addWidget(m_place);
}

void BackupWindow::setupList()
{
    m_list = new QTableWidget(0, 6, this);
    m_list->setObjectName(QStringLiteral("BackupList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("类型"),
                                       QStringLiteral("大小"), QStringLiteral("银行数"),
                                       QStringLiteral("帐户数"), QStringLiteral("名称")});
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // An empty status keeps a running snapshot's message and only refreshes the buttons for the
    // new selection.
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { setIdle({}); });
    // layout() is the vertical layout made in setupWindow, so setupWindow must run first.
    layout()->addWidget(m_list);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("BackupStatus"));
    m_status->setTextFormat(Qt::PlainText);
    layout()->addWidget(m_status);
}

void BackupWindow::setupButtons()
{
    auto *buttons = new QHBoxLayout;
    const auto add = [&](const QString &name, const QString &caption) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        // Off, so that pressing Enter does not press whichever button has the focus.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    m_take = add(QStringLiteral("TakeBackupButton"), QStringLiteral("备份"));
    m_restore = add(QStringLiteral("RestoreButton"), QStringLiteral("恢复"));
    m_delete = add(QStringLiteral("DeleteBackupButton"), QStringLiteral("删除"));
    m_history = add(QStringLiteral("HistoryButton"), QStringLiteral("修改历史…"));
    buttons->addStretch(1);
    m_close = add(QStringLiteral("CloseButton"), QStringLiteral("关闭"));
    // The cast relies on setupWindow having set a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addLayout(buttons);
    connect(m_take, &QPushButton::clicked, this, &BackupWindow::takeSnapshot);
    connect(m_restore, &QPushButton::clicked, this, &BackupWindow::restoreSelected);
    connect(m_delete, &QPushButton::clicked, this, &BackupWindow::deleteSelected);
    // An empty time shows the whole history.
    connect(m_history, &QPushButton::clicked, this, [this] { showHistory({}); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void BackupWindow::reload()
{
    // Rebuilt from disk each time. Row i of the table is m_snapshots[i], which selected relies on.
    m_snapshots = SnapshotFolder(m_root).list();
    m_list->setRowCount(int(m_snapshots.size()));
    for (int row = 0; row < m_snapshots.size(); ++row) {
        const Snapshot &snapshot = m_snapshots.at(row);
        const QStringList cells{snapshot.localTimeText(),     Snapshot::kindLabel(snapshot.kind),
                                sizeText(snapshot.size),      countText(snapshot.banks),
                                countText(snapshot.accounts), snapshot.name};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells.at(column));
            // The size, bank and account columns are right-aligned.
            if (column == 2 || column == 3 || column == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_list->setItem(row, column, item);
        }
    }
    m_list->resizeColumnsToContents();
    if (!m_snapshots.isEmpty())
        m_list->selectRow(0);
    // An empty status while a snapshot runs keeps its message, as setIdle shows.
    setIdle(m_snapshots.isEmpty() ? QStringLiteral("还没有备份。") : QString());
}

void BackupWindow::setBusy(const QString &status)
{
    m_status->setText(status);
    // History and Close stay usable while busy.
    for (QPushButton *button : {m_take, m_restore, m_delete})
        button->setEnabled(false);
}

void BackupWindow::setIdle(const QString &status)
{
    // The status is replaced when there is new text or nothing is running. An empty text while a
    // manual snapshot runs therefore keeps the "backing up" message.
    if (!status.isEmpty() || !m_snapshot)
        m_status->setText(status);
    const bool chosen = selected().has_value();
    // On a server, no snapshot or restore is offered, but old local snapshots can still be
    // deleted.
    m_take->setEnabled(!m_onServer);
    m_restore->setEnabled(!m_onServer && chosen);
    m_delete->setEnabled(chosen);
}

std::optional<Snapshot> BackupWindow::selected() const
{
    const int row = m_list->currentRow();
    // A row can stay current after a Ctrl-click clears the selection, so an empty selection also
    // counts as none.
    if (row < 0 || row >= m_snapshots.size() || m_list->selectedItems().isEmpty())
        return std::nullopt;
    return m_snapshots.at(row);
}

void BackupWindow::takeSnapshot()
{
    setBusy(QStringLiteral("正在备份……可以继续使用程序。"));
    startSnapshot(Snapshot::Kind::Manual, &BackupWindow::snapshotTaken);
}

void BackupWindow::startSnapshot(Snapshot::Kind kind, void (BackupWindow::*done)(bool))
{
    delete m_snapshot;
    m_snapshot = new OnlineSnapshot(m_root, kind, OnlineSnapshot::Source::ProgramConnections, this);
    // The given member receives finished, so one start path serves both manual and before-restore
    // snapshots.
    connect(m_snapshot, &OnlineSnapshot::finished, this, done);
    m_snapshot->start();
}

void BackupWindow::snapshotTaken(bool ok)
{
    // Read before deleteLater, which frees the object later from the event loop.
    const QString error = m_snapshot->error();
    const Snapshot made = m_snapshot->result();
    m_snapshot->deleteLater();
    m_snapshot = nullptr;
    if (!ok) {
        // The list is reloaded on failure too, since the folder may have changed.
        reload();
        Messages::showError(this, error);
        return;
    }
    // Old snapshots are rotated only after a snapshot succeeds; the rotation's note joins the
    // status.
    const SnapshotRotation::Outcome rotated =
        SnapshotRotation::apply(m_root, BackupSettings::read());
    reload();
    setIdle(QStringLiteral("已备份：%1。%2").arg(made.name, rotated.note));
}

bool BackupWindow::askRestore(const Snapshot &snapshot)
{
    // Counted once, before the loop. With no count the change sentence is left out; with 0 the
    // sentence shows but no Save button is added.
    const std::optional<qint64> changes = RestoreHistory::changesSince(snapshot.time);
    for (;;) {
        QMessageBox box(QMessageBox::Question, Messages::applicationTitle(),
                        QStringLiteral("把数据恢复到 %1 的备份（%2）吗？")
                            .arg(snapshot.localTimeText(), Snapshot::kindLabel(snapshot.kind)),
                        QMessageBox::Yes | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("RestoreQuestion"));
        box.setTextFormat(Qt::PlainText);
        QString more = QStringLiteral("现有的数据先存为一个“恢复前”的备份，恢复可以再撤回。");
        if (changes)
            more =
                QStringLiteral("此后记录了 %1 项更改，恢复后它们不再在数据里（历史中仍有记录）。")
                    .arg(*changes) +
                more;
        box.setInformativeText(more);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("恢复"));
        if (changes.value_or(0) > 0) {
            box.addButton(QMessageBox::Save);
            box.button(QMessageBox::Save)->setText(QStringLiteral("查看和导出这些更改…"));
        }
        box.setDefaultButton(QMessageBox::Cancel);
        const QMessageBox::StandardButton answer = Messages::run(box);
        // Yes, Cancel or closing the box ends the loop. Save opens the history and then asks the
        // same question again.
        if (answer != QMessageBox::Save)
            return answer == QMessageBox::Yes;
        showHistory(snapshot.time);
    }
}

// The bank-wide history; from a restore question, the changes the restore takes out of the data.
void BackupWindow::showHistory(const QDateTime &since)
{
    ChangeHistoryWindow(this, since).exec();
}

void BackupWindow::restoreSelected()
{
    const std::optional<Snapshot> snapshot = selected();
    if (!snapshot || !askRestore(*snapshot))
        return;
    setBusy(QStringLiteral("正在检查备份 %1……").arg(snapshot->name));
    // The check runs through BackgroundCall on a copy of the snapshot; an empty string means it
    // passed.
    const QString problem = BackgroundCall::run([path = *snapshot] {
        try {
            SnapshotRestore::check(path);
        } catch (const AppError &error) {
            return error.text() + QLatin1Char('\n') + error.detail();
        }
        return QString();
    });
    if (!problem.isEmpty()) {
        setIdle({});
        Messages::showError(this, problem);
        return;
    }
    // Kept for finishRestore, which runs only after the asynchronous before-restore snapshot ends.
    m_restoring = snapshot;
    setBusy(QStringLiteral("正在把现有的数据存为恢复前的备份……"));
    startSnapshot(Snapshot::Kind::BeforeRestore, &BackupWindow::beforeRestoreTaken);
}

void BackupWindow::beforeRestoreTaken(bool ok)
{
    // Still readable after deleteLater, which only deletes once control returns to the event loop.
    const OnlineSnapshot *snapshot = m_snapshot;
    m_snapshot->deleteLater();
    m_snapshot = nullptr;
    if (ok) {
        finishRestore(snapshot->result());
        return;
    }
    // Files too damaged to be read as databases are kept as they are instead.
    const AppError::Kind kind = snapshot->errorKind();
    // Unreadable or missing files are restored over without a before-restore snapshot; any other
    // failure stops the restore.
    if (kind == AppError::Kind::Damaged || kind == AppError::Kind::MissingFile) {
        finishRestore(std::nullopt);
        return;
    }
    setIdle({});
    Messages::showError(this, snapshot->error() + QStringLiteral("没有恢复。"));
}

void BackupWindow::finishRestore(const std::optional<Snapshot> &before)
{
    // Takes the snapshot set in restoreSelected and clears m_restoring in the same step.
    const Snapshot snapshot = *std::exchange(m_restoring, std::nullopt);
    setBusy(QStringLiteral("正在恢复……"));
    Snapshot made;
    try {
        // swapIn receives the function that reopens the program's connections.
        made = SnapshotRestore(m_root).swapIn(snapshot, before,
                                              [] { DatabaseConnections::configure(); });
    } catch (const AppError &error) {
        // The connections reopen on whatever files are there now, restored or not.
        DatabaseConnections::configure();
        reload();
        Messages::showError(this, error);
        // Emitted on failure too, so the main window rereads whatever files are now in place.
        emit restored();
        return;
    }
    // The reload shows the new before-restore snapshot in the list.
    reload();
    setIdle(QStringLiteral("已恢复到 %1 的备份。恢复前的数据存为备份 %2。")
                .arg(snapshot.localTimeText(), made.name));
    emit restored();
}

void BackupWindow::deleteSelected()
{
    const std::optional<Snapshot> snapshot = selected();
    if (!snapshot ||
        !Messages::askOkCancel(
            this, QStringLiteral("删除 %1 的备份（%2）吗？删除后不能再用它恢复。")
                      .arg(snapshot->localTimeText(), Snapshot::kindLabel(snapshot->kind))))
        return;
    try {
        SnapshotFolder(m_root).remove(*snapshot);
    } catch (const AppError &error) {
        Messages::showError(this, error);
    }
    reload();
}
