/*
 * The about dialog: the window icon beside a rich-text label with the version, links, licence text
 * and data folder, plus an OK button that accepts.
 */
#include "shell/aboutbox.h"

#include "shell/artwork.h"
#include "shell/commandline.h"
#include "store/paths.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AboutBox::AboutBox(QWidget *parent) : QDialog(parent)
{
    setupWindow();
    setupContent();
}

void AboutBox::setupWindow()
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("关于 Velmora"));
    setMinimumWidth(460);
}

void AboutBox::setupContent()
{
    auto *rows = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(this);
    // The icon is drawn at 64 pixels and kept at the top of the row as the text wraps.
    icon->setPixmap(Artwork::windowIcon(64));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);

    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("AboutText"));
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    // Links can be clicked and open outside the program.
    text->setTextInteractionFlags(Qt::TextBrowserInteraction);
    text->setOpenExternalLinks(true);
    text->setText(AboutBox::text());
    // The text takes any extra width, so the icon keeps its size.
    top->addWidget(text, 1);
    rows->addLayout(top);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    rows->addWidget(buttons);
}

QString AboutBox::text()
{
    return QStringLiteral(
               "<h3>Velmora流水账管理系统</h3>"
               "<p>版本 %1</p>"
               "<p>按银行记录账户及其明细。</p>"
               "<p>项目主页：<a href=\"%3\">%3</a><br>报告问题：<a href=\"%4\">%4</a></p>"
               "<p>本程序是自由软件，依照 GNU 通用公共许可证第 3 版或（由您选择）任何更新的版本"
               "（GPL-3.0-or-later）发布，不提供任何担保。使用的 Qt 依照 LGPL 发布，mdbtools "
               "依照 LGPL 发布，libxlsxwriter 依照 BSD 许可证发布。</p>"
               "<p>数据文件夹：<br><code>%2</code></p>")
        .arg(CommandLine::version().toHtmlEscaped(),
             QDir::toNativeSeparators(Paths::dataDir()).toHtmlEscaped(),
             CommandLine::homePage().toHtmlEscaped(), CommandLine::faultPage().toHtmlEscaped());
}
