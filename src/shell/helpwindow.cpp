#include "shell/helpwindow.h"

#include "store/paths.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
QString folder(const QString &path)
{
    return QStringLiteral("<code>%1</code>").arg(QDir::toNativeSeparators(path).toHtmlEscaped());
}
} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent)
{
    setupWindow();
    setupText();
    setupButtons();
}

void HelpWindow::setupWindow()
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("帮助"));
    resize(600, 560);
    new QVBoxLayout(this);
}

void HelpWindow::setupText()
{
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("HelpText"));
    m_text->setOpenLinks(false);
    m_text->setHtml(text());
    layout()->addWidget(m_text);
}

void HelpWindow::setupButtons()
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

QString HelpWindow::text()
{
    const bool installed = Paths::mode() == Paths::Mode::Installed;
    const QString mode = installed ? QStringLiteral("安装版：数据在您自己的数据文件夹中，"
                                                    "第一次启动时由演示数据填入。")
                                   : QStringLiteral("便携版：数据就在程序所在的文件夹中。");
    return QStringLiteral(
               "<h3>目录</h3>"
               "<p>主窗口左侧的“对私账户”和“对公账户”切换目录的两个类别。单击目录中的图片，"
               "打开该项目的银行列表。“最近使用”直接打开上一次使用的银行的账户列表。</p>"
               "<h3>银行列表</h3>"
               "<p>选中一家银行，按“确定”或双击它，打开该银行的账户列表；“这里”打开上一次"
               "使用的银行。“取消”关闭列表。</p>"
               "<h3>账户列表</h3>"
               "<p>表格列出该银行的全部账户，右侧的面板编辑所选账户的各个字段。工具栏可以新建、"
               "复制（连同明细和金额设置）和删除（连同明细）账户。单击列标题按该列排序；"
               "列的顺序和宽度在关闭窗口时保存。</p>"
               "<h3>快捷键</h3>"
               "<table cellspacing=\"4\">"
               "<tr><td><b>方向键</b></td><td>在目录的图片之间移动（不打开）</td></tr>"
               "<tr><td><b>Enter / 空格</b></td><td>打开目录中当前的项目</td></tr>"
               "<tr><td><b>Tab</b></td><td>在银行列表的表格、名称、“这里”、“确定”和“取消”"
               "之间移动；在表格上按 Enter 即“确定”</td></tr>"
               "<tr><td><b>Ctrl+C</b></td><td>复制选中的单元格</td></tr>"
               "<tr><td><b>Ctrl+A</b></td><td>选中全部单元格</td></tr>"
               "<tr><td><b>Ctrl+F</b></td><td>查找</td></tr>"
               "<tr><td><b>F3</b></td><td>查找下一个</td></tr>"
               "<tr><td><b>Ctrl+Delete</b></td><td>删除当前账户（会先询问）</td></tr>"
               "<tr><td><b>Enter / Esc</b></td><td>对话框中的“确定” / “取消”</td></tr>"
               "</table>"
               "<h3>数据和设置</h3>"
               "<p>%1</p>"
               "<p>数据文件夹：%2</p>"
               "<ul>"
               "<li><code>DATA/myDB.mdb</code>：各银行的账户和明细</li>"
               "<li><code>DATA/BankSQL.MDB</code>：目录和银行列表</li>"
               "<li><code>Config/</code>：各银行隐藏的列、列的顺序和宽度</li>"
               "<li><code>velmora.ini</code>：数据库设置</li>"
               "</ul>"
               "<p>窗口的大小和位置按用户保存在：%3</p>")
        .arg(mode, folder(Paths::dataDir()), folder(Paths::userSettingsDir()));
}
