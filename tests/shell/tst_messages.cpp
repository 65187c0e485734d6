/*
 * Tests the message boxes built by Messages by installing a hook through Messages::setHook, which
 * is handed the box and returns the button to report. The hook shows the box offscreen and records
 * what it renders before hiding it. One test checks that the box is wide enough for its title and
 * its text. The other checks that markup in the title and the detail is displayed literally.
 */
#include "testmain.h"
#include "widgets/messages.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

class MessagesTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function; clearing the hook stops a lambda that captures a finished
    // test's locals by reference from being called again.
    void cleanup() { Messages::setHook({}); }
    void box_wideEnoughForItsTitle_data();
    void box_wideEnoughForItsTitle();
    void box_showsMarkupAsTyped();
};

void MessagesTest::box_wideEnoughForItsTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("long title, short text")
        << QStringLiteral("Velmora流水账管理系统 —— 青禾银行城东支行") << QStringLiteral("好!");
    QTest::newRow("short title, long text")
        << QStringLiteral("提示")
        << QStringLiteral("银行数据不完整！请恢复备份数据或者升级此银行数据！这一行很长。");
}

// Shown for real (offscreen): QMessageBox sizes itself only when it is visible.
void MessagesTest::box_wideEnoughForItsTitle()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    int shownWidth = 0;
    Messages::setHook([&](QMessageBox &box) {
        box.show();
        // If the window is never exposed, shownWidth stays 0, so both width checks below fail
        // rather than pass by accident.
        if (!QTest::qWaitForWindowExposed(&box))
            return QMessageBox::Cancel;
        shownWidth = box.width();
        box.hide();
        return QMessageBox::Ok;
    });
    Messages::setApplicationTitle(title);
    Messages::showPlain(text);

    // Both widths are measured with a bold copy of the application font.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The title and a window manager's icon and three buttons beside it.
    QVERIFY2(shownWidth >= metrics.horizontalAdvance(title) + 100,
             qPrintable(QString::number(shownWidth)));
    QVERIFY(shownWidth >= metrics.horizontalAdvance(text));
}

// A name such as "<b>粗体</b>" is shown as typed, in the text and in its detail.
void MessagesTest::box_showsMarkupAsTyped()
{
    QStringList shown;
    QList<Qt::TextFormat> formats;
    Messages::setHook([&](QMessageBox &box) {
        box.show();
        for (const QLabel *label : box.findChildren<QLabel *>()) {
            // Only visible, non-empty labels are collected, so hidden or blank labels do not add
            // entries to the lists compared below.
            if (label->isVisible() && !label->text().isEmpty()) {
                shown << label->text();
                formats << label->textFormat();
            }
        }
        box.hide();
        return QMessageBox::Ok;
    });
    Messages::showError(nullptr, QStringLiteral("<b>粗体</b>"),
                        QStringLiteral("<s>王五</s><br>李四<!--"));
    // Both strings must come back exactly as passed, in this order, with no markup interpreted or
    // escaped.
    QCOMPARE(shown, (QStringList{"<b>粗体</b>", "<s>王五</s><br>李四<!--"}));
    QCOMPARE(formats, (QList<Qt::TextFormat>{Qt::PlainText, Qt::PlainText}));
}

VELMORA_WINDOW_TEST_MAIN(MessagesTest)
#include "tst_messages.moc"
