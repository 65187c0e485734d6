/*
 * Has the user pick the old program's folder and confirm the two databases that will be replaced,
 * then runs a replacing import through ImportDialog and returns its result; false when either step
 * is cancelled.
 */
#include "shell/templateimport.h"

#include "access/accessimport.h"
#include "shell/importdialog.h"
#include "store/paths.h"
#include "widgets/messages.h"

#include <QDir>
#include <QFileDialog>

bool TemplateImport::run(QWidget *owner, const std::function<void()> &releaseFiles)
{
    const QString folder =
        QFileDialog::getExistingDirectory(owner, QStringLiteral("选择原程序所在的文件夹"));
    if (folder.isEmpty())
        return false;
    AccessImport import(Paths::dataDir());
    import.setSources(AccessImport::locate(folder)); // AppError names what is missing
    const QString question =
        QStringLiteral(
            "导入会替换本程序的数据库：\n%1\n%2\n原文件先存为一个“导入前”的备份，可在“备份与恢复”"
            "中恢复。继续吗？")
            .arg(QDir::toNativeSeparators(import.accountsTarget()),
                 QDir::toNativeSeparators(import.catalogueTarget()));
    if (!Messages::askOkCancel(owner, question))
        return false;
    import.setReplace(true);
    import.setLockHeld(true);
    // Released only after both answers, so a cancel leaves the caller's files open.
    releaseFiles();
    return ImportDialog::run(owner, import);
}
