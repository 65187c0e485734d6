/*
 * Builds the help dialog: a browser showing the HTML from text() above a Close button. The
 * constructor's order matters, because setupWindow installs the vertical layout that setupText and
 * setupButtons reach through layout(). text() is static, so the help can be had without a dialog;
 * it fills three placeholders with a sentence for the install mode, the data folder and the
 * per-user settings folder, all read from Paths at the moment it is called.
 */
#include "shell/helpwindow.h"

#include "store/paths.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
QString folder(const QString &path)
{
    // The path is shown with the platform's separators and HTML-escaped, so a folder name holding
    // < or & prints as written instead of being taken as markup.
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
    // Made with the dialog as parent, the layout becomes the dialog's layout(), which the two
    // setup steps after this one add their widgets to.
    new QVBoxLayout(this);
}

void HelpWindow::setupText()
{
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("HelpText"));
    // Links are not followed, so a click cannot replace the help page shown in the browser.
    m_text->setOpenLinks(false);
    m_text->setHtml(text());
    layout()->addWidget(m_text);
}

void HelpWindow::setupButtons()
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, so the dialog ends through reject and exec() returns
    // Rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
}

QString HelpWindow::text()
{
    // Read on each call, so the sentence follows whatever mode Paths reports at that moment.
    const bool installed = Paths::mode() == Paths::Mode::Installed;
    const QString mode = installed ? QStringLiteral("安装版：数据在您自己的数据文件夹中，"
                                                    "第一次启动时由演示数据填入。")
                                   : QStringLiteral("便携版：数据就在程序所在的文件夹中。");
    // The arg call at the end fills %1 with the mode sentence as it stands and %2 and %3 with the
    // data and settings folders, which folder() has already escaped and wrapped in code tags.
    // Angle brackets meant as text are written as entities because the page is HTML.
    return QStringLiteral(
               "<h3>主窗口</h3>"
               "<ul>"
               "<li><b>对私账户</b> / <b>对公账户</b>：切换目录的两个类别。单击目录中的图片，"
               "打开该项目的银行列表。</li>"
               "<li><b>最近使用</b>：直接打开上一次使用的银行的账户列表。</li>"
               "<li><b>模板导入</b>：从旧程序的文件夹导入它的 Access 数据库和配置；现有的数据先"
               "存为“导入前”的备份，导入完整才替换。</li>"
               "<li><b>联系我们</b>：版本、项目主页、报告问题的地址和数据文件夹。</li>"
               "<li><b>设置数据库</b>：使用本机的数据文件，或几台电脑共用的 PostgreSQL 服务器；"
               "“测试连接”试连服务器，“复制到服务器”把本机的记录复制到一个空的服务器数据库。"
               "</li>"
               "<li><b>备份与恢复</b>：本机数据文件的备份（每天第一次启动时自动一份，导入前、"
               "恢复前各一份，也可以随时按“备份”），以及用其中一份恢复数据；恢复前现有的数据"
               "先存为一份备份。在服务器上，备份由服务器的管理员负责。</li>"
               "<li><b>帮助</b>：本页。<b>退出</b>：关闭程序。</li>"
               "</ul>"
               "<p>键盘：方向键在目录的图片之间移动（不打开），Enter 或空格打开当前的项目。</p>"
               "<h3>银行列表</h3>"
               "<p>选中一家银行，按<b>确定</b>或双击它，打开该银行的账户列表；<b>这里</b>打开"
               "上一次使用的银行；<b>取消</b>关闭列表。</p>"
               "<p>键盘：Tab 在表格、名称、“这里”、“确定”和“取消”之间依次移动，Shift+Tab 反向；"
               "在表格上按 Enter 即“确定”；按钮上按 Enter 或空格即按下它。Esc 不关闭列表。</p>"
               "<h3>账户列表</h3>"
               "<p>表格列出该银行的全部账户，右侧的面板编辑所选账户的各个字段。单击列标题按该列"
               "排序；列的顺序和宽度在关闭窗口时保存。</p>"
               "<ul>"
               "<li><b>新增</b>：新建一个账户（立即编号）。<b>修改</b>：在右侧面板编辑当前账户。"
               "</li>"
               "<li><b>复制</b>：复制当前账户，连同明细和金额设置。<b>删除</b>：删除所选账户，"
               "连同明细和金额设置（会先询问）。</li>"
               "<li><b>保存</b>：把修改存入数据库（账户和明细一起）。</li>"
               "<li><b>打印</b>：预览整个列表，在预览中打印或保存 PDF。</li>"
               "<li><b>明细</b>：把键盘移到当前账户的明细。</li>"
               "<li><b>导出</b>：把列表写成 XLSX 或 CSV "
               "文件（按文件后缀），写完后告诉您文件在哪里，"
               "可直接打开所在文件夹。XLSX 把账号等长数字串保存为文本，一位不丢；CSV 在表格软件中"
               "打开时，长数字串可能被当作数字而丢失末尾几位。</li>"
               "<li><b>退出</b>：保存修改并关闭窗口。</li>"
               "<li><b>撤销</b>（Ctrl+Z）：撤回本次运行中在这家银行做的上一步：修改、新增、"
               "复制、删除、粘贴、明细的新增、修改和删除；别人已改过或编号已被占用时不撤销，"
               "并说明原因。<b>重做</b>（Ctrl+Y）：再做一次撤回的那一步。</li>"
               "</ul>"
               "<p>表格的右键菜单有新增、修改、复制、删除、打印、导出、<b>打印本帐户及明细</b>"
               "（预览当前账户及其明细和合计）和<b>历史</b>（当前账户及其明细的修改记录：时间、"
               "操作人、原值和新值，可导出）。</p>"
               "<p><b>明细</b>：账户列表下方列出当前账户的明细，可直接在格中修改；右键菜单有"
               "<b>新增明细</b>、<b>删除明细</"
               "b>和打印本帐户及明细。下方的合计行给出笔数和每个金额列"
               "的合计；名为“余额”或以“余额”结尾的列是余额，只给出期末余额（按日期排在最后的"
               "一笔），不求和。</p>"
               "<h3>账户列表的键盘</h3>"
               "<table cellspacing=\"4\">"
               "<tr><td><b>Ctrl+C</b></td><td>复制选中的单元格</td></tr>"
               "<tr><td><b>Ctrl+A</b></td><td>选中全部单元格</td></tr>"
               "<tr><td><b>Ctrl+F</b></td><td>查找</td></tr>"
               "<tr><td><b>F3</b></td><td>查找下一个</td></tr>"
               "<tr><td><b>Ctrl+Delete</b></td><td>在账户表格中：删除所选账户；在明细中：删除所选"
               "明细（都会先询问）</td></tr>"
               "<tr><td><b>Insert</b></td><td>在明细中新增一笔</td></tr>"
               "<tr><td><b>F2</b></td><td>在明细的格中开始修改</td></tr>"
               "<tr><td><b>F4 / Alt+↓</b></td><td>在日期栏打开日历</td></tr>"
               "<tr><td><b>Esc</b></td><td>在编辑框中：恢复这一栏原来的值；在表格中：放弃当前行"
               "未保存的修改。Esc 不关闭窗口，关闭窗口请用“退出”。</td></tr>"
               "</table>"
               "<h3>命令行</h3>"
               "<table cellspacing=\"4\">"
               "<tr><td><code>--help</code></td><td>列出选项</td></tr>"
               "<tr><td><code>--version</code></td><td>显示版本</td></tr>"
               "<tr><td><code>--import-access 文件夹</code></td><td>不打开窗口，从旧程序的文件夹"
               "导入</td></tr>"
               "<tr><td><code>--replace</code></td><td>与 --import-access 一起：替换已有的数据库"
               "（原文件先备份）</td></tr>"
               "<tr><td><code>--list-backups</code></td><td>列出本机数据文件的备份</td></tr>"
               "<tr><td><code>--restore-backup 名称</code></td><td>用这个备份恢复数据（程序"
               "运行时不能恢复）</td></tr>"
               "<tr><td><code>--data 文件夹</code></td><td>与以上三个命令一起：用这个"
               "程序文件夹</td></tr>"
               "</table>"
               "<h3>数据和设置</h3>"
               "<p>%1</p>"
               "<p>数据文件夹：%2</p>"
               "<ul>"
               "<li><code>DATA/myDB.mdb</code>：各银行的账户和明细，以及金额设置</li>"
               "<li><code>DATA/BankSQL.MDB</code>：目录和银行列表</li>"
               "<li><code>backups/</code>：数据文件的备份，每份一个文件夹</li>"
               "<li><code>Config/</code>：各银行隐藏的列（<code>&lt;编码&gt;Cell.ini</code>）、"
               "列的顺序和宽度（<code>&lt;编码&gt;BasicInfo.ini</code>）</li>"
               "<li><code>velmora.ini</code>：数据库设置（本机文件或服务器）</li>"
               "</ul>"
               "<p>使用服务器时，记录在服务器上；服务器的密码放在 PostgreSQL 的密码文件 "
               "<code>~/.pgpass</code> 中，或在连接时输入，本程序不保存它。</p>"
               "<p>窗口的大小和位置、上次保存文件的文件夹按用户保存在：%3</p>")
        .arg(mode, folder(Paths::dataDir()), folder(Paths::userSettingsDir()));
}
