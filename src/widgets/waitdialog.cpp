/*
 * Shows one prebuilt dialog during the dispatcher's long waits. The waitShown handler sets the
 * dialog's text, centres it over the active window, makes it the dispatcher's input target and
 * shows it. The waitEnded handler clears that target and hides it. The cancel button, Esc and the
 * window's close all lead to reject(), which asks the dispatcher to cancel.
 */
#include "widgets/waitdialog.h"

#include "store/calldispatcher.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

void WaitDialog::install()
{
    // Made and drawn once ahead: a first show in the middle of a wait would hold the window's
    // thread for a tenth of a second.
    static QPointer<WaitDialog> dialog = new WaitDialog(nullptr, true);
    // grab() renders the dialog off screen, which builds and lays it out ahead of its first show.
    dialog->grab();
    CallDispatcher &dispatcher = CallDispatcher::instance();
    QObject::connect(&dispatcher, &CallDispatcher::waitShown, qApp, [](bool onServer) {
        if (!dialog)
            return;
        dialog->setupFor(onServer, QApplication::activeWindow());
        CallDispatcher::instance().setInputTarget(dialog);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    });
    QObject::connect(&dispatcher, &CallDispatcher::waitEnded, qApp, [] {
        CallDispatcher::instance().setInputTarget(nullptr);
        if (dialog)
            dialog->hide();
    });
}

void WaitDialog::setupFor(bool onServer, QWidget *over)
{
    m_text->setText(waitText(onServer));
    // Sizes the dialog to the new text, then centres it. For example, over a frame centred at
    // (500, 400), a 300×100 dialog, whose rect centre is (149, 49), moves to (351, 351).
    adjustSize();
    if (over)
        move(over->frameGeometry().center() - rect().center());
}

QString WaitDialog::waitText(bool onServer)
{
    return onServer ? QStringLiteral("正在等待数据库服务器…")
                    : QStringLiteral("正在等待数据库文件（另一个程序正在使用它）…");
}

WaitDialog::WaitDialog(QWidget *owner, bool onServer) : QDialog(owner)
{
    setObjectName(QStringLiteral("WaitDialog"));
    // Closing keeps the object, so the same dialog serves every later wait.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("请稍候"));
    setupText(onServer);
    setupButton();
}

void WaitDialog::setupText(bool onServer)
{
    m_text = new QLabel(waitText(onServer), this);
    m_text->setObjectName(QStringLiteral("WaitText"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
}

void WaitDialog::setupButton()
{
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("CancelWaitButton"));
    connect(cancel, &QPushButton::clicked, this, &WaitDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    row->addStretch();
    // layout() is the column made in setupText(), so setupText() must run first; the stretches on
    // both sides keep the button centred.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void WaitDialog::reject()
{
    // Does not hide the dialog; hiding is left to the waitEnded handler in install().
    CallDispatcher::instance().cancel();
}
