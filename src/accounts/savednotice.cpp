/*
 * Shows a modal information box with the saved path in the platform's separators. Ok is the
 * default and just closes; the relabelled Open button opens the file's containing folder through
 * the desktop's handler for local URLs.
 */
#include "accounts/savednotice.h"

#include "widgets/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

void SavedNotice::show(QWidget *owner, const QString &path)
{
    QMessageBox box(QMessageBox::Information, Messages::applicationTitle(),
                    QStringLiteral("已保存到：\n%1").arg(QDir::toNativeSeparators(path)),
                    QMessageBox::Open | QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("SavedNotice"));
    // Plain text, so a path holding markup characters shows exactly as written.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Open)->setText(QStringLiteral("打开文件夹"));
    box.setDefaultButton(QMessageBox::Ok);
    if (Messages::run(box) == QMessageBox::Open)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}
