#include "testmain.h"
#include "widgets/messages.h"

#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>

class MessagesTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Messages::setHook({}); }
    void box_wideEnoughForItsTitle_data();
    void box_wideEnoughForItsTitle();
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
        if (!QTest::qWaitForWindowExposed(&box))
            return QMessageBox::Cancel;
        shownWidth = box.width();
        box.hide();
        return QMessageBox::Ok;
    });
    Messages::setApplicationTitle(title);
    Messages::showPlain(text);

    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The title and a window manager's icon and three buttons beside it.
    QVERIFY2(shownWidth >= metrics.horizontalAdvance(title) + 100,
             qPrintable(QString::number(shownWidth)));
    QVERIFY(shownWidth >= metrics.horizontalAdvance(text));
}

VELMORA_WINDOW_TEST_MAIN(MessagesTest)
#include "tst_messages.moc"
