#include "widgets/messages.h"

#include "store/apperror.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSpacerItem>
#include <QStatusBar>

namespace {
Messages::Hook g_hook;
QString g_title;

// Room the window manager takes in a title bar beside the title: the icon and three buttons.
const int TitleBarRoom = 120;

// QMessageBox sizes itself to its text and leaves the title to the window manager, which cuts a
// title wider than a short text. The title is measured in bold, as title bars mostly draw it.
void keepTitleWhole(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    QFont font = box.font();
    font.setBold(true);
    const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + TitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Names and notes that users typed reach these texts; Qt would take "<b>…</b>" in them for markup.
void showTextsAsTyped(QMessageBox &box)
{
    box.setTextFormat(Qt::PlainText);
    const auto labels = box.findChildren<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    for (QLabel *label : labels)
        label->setTextFormat(Qt::PlainText);
}

void showBox(QWidget *owner, QMessageBox::Icon icon, const QString &caption, const QString &text,
             const QString &detail = {})
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.setInformativeText(detail);
    Messages::run(box);
}

QString joinedLines(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return first + second;
    return first + QLatin1Char('\n') + second;
}
} // namespace

void Messages::setHook(Hook hook)
{
    g_hook = std::move(hook);
}

QMessageBox::StandardButton Messages::run(QMessageBox &box)
{
    box.setWindowModality(Qt::ApplicationModal);
    showTextsAsTyped(box);
    keepTitleWhole(box);
    if (g_hook)
        return g_hook(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Messages::showPlain(const QString &text)
{
    showBox(nullptr, QMessageBox::NoIcon, g_title, text);
}

void Messages::showError(QWidget *owner, const QString &text)
{
    showBox(owner, QMessageBox::Critical, g_title, text);
}

void Messages::showError(QWidget *owner, const QString &text, const QString &detail)
{
    showBox(owner, QMessageBox::Critical, g_title, text, detail);
}

void Messages::showError(QWidget *owner, const AppError &error)
{
    showError(owner, error.text(), error.detail());
}

bool Messages::askOkCancel(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), text,
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    return run(box) == QMessageBox::Ok;
}

void Messages::showStatusNote(const QString &text)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // Only a bar the window has: statusBar() would make one.
        auto *bar = qobject_cast<QMainWindow *>(window)
                        ? window->findChild<QStatusBar *>(QString(), Qt::FindDirectChildrenOnly)
                        : nullptr;
        if (bar)
            bar->showMessage(text, StatusNoteMs);
    }
}

QString Messages::applicationTitle()
{
    return g_title;
}

void Messages::setApplicationTitle(const QString &title)
{
    g_title = title;
}

void Messages::showInfo(QWidget *owner, const QString &text)
{
    showBox(owner, QMessageBox::Information, QStringLiteral("提示"), text);
}

void Messages::showWarning(QWidget *owner, const QString &text)
{
    showBox(owner, QMessageBox::Warning, QStringLiteral("警告"), text);
}

void Messages::showDatabaseError(const QString &detail)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"),
                    QStringLiteral("糟糕！数据库异常！请检查数据完整！"), QMessageBox::Ok);
    box.setInformativeText(detail);
    Messages::run(box);
}

void Messages::showDatabaseError(const AppError &error)
{
    if (error.isMachineFault()) {
        showBox(nullptr, QMessageBox::Warning, QStringLiteral("警告"), error.text(),
                error.detail());
        return;
    }
    showDatabaseError(joinedLines(error.text(), error.detail()));
}

void Messages::raiseMissingParameter()
{
    throw AppError(QStringLiteral("糟糕！数据库查询错误：缺少必要参数，请确保数据库完整性！"));
}
