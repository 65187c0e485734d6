/*
 * Tests WindowGeometry, which stores window rectangles and maximised state under a key in an ini
 * file set by setStore. keep() restores a window from its key and saves it when the window is
 * hidden. save() and restore() can also be called directly, and restore() refuses a rectangle that
 * does not fit the screen. init points the store at a fresh windows.ini, and cleanup clears it, so
 * later tests do not write into a deleted folder.
 */
#include "widgets/windowgeometry.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

class WindowGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void keep_roundTrip_data();
    void keep_roundTrip();
    void restore_ignoresWhatFitsNoScreen_data();
    void restore_ignoresWhatFitsNoScreen();
    void noStore_keepsNothing();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void WindowGeometryTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    WindowGeometry::setStore(m_dir->filePath("windows.ini"));
}

void WindowGeometryTest::cleanup()
{
    WindowGeometry::setStore({});
}

void WindowGeometryTest::keep_roundTrip_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal") << false;
    QTest::newRow("maximized") << true;
}

void WindowGeometryTest::keep_roundTrip()
{
    QFETCH(bool, maximized);
    // The geometry is set after show(), so it is the one in place when the window is hidden and
    // saved.
    const QRect moved(40, 30, 420, 260);
    {
        QDialog first;
        WindowGeometry::keep(&first, "BankListForm");
        first.show();
        first.setGeometry(moved);
        if (maximized)
            first.setWindowState(Qt::WindowMaximized);
        // QTRY, because the window system applies a state change some time after it is asked for.
        QTRY_COMPARE(first.isMaximized(), maximized);
        first.reject(); // hidden: saved
    }
    QDialog second;
    // A size far from the saved one, so the checks below can only pass if keep() restored it.
    second.resize(100, 100);
    WindowGeometry::keep(&second, "BankListForm");
    QCOMPARE(second.isMaximized(), maximized);
    // Even when maximised, the normal rectangle is saved and comes back.
    QCOMPARE(second.normalGeometry(), moved);
    // Another window's key is another window.
    QDialog other;
    other.setGeometry(5, 5, 90, 90);
    // A key with no entry restores nothing and leaves the window as it was.
    QVERIFY(!WindowGeometry::restore(&other, "MainForm"));
    QCOMPARE(other.geometry(), QRect(5, 5, 90, 90));
}

void WindowGeometryTest::restore_ignoresWhatFitsNoScreen_data()
{
    // Every row is built from the primary screen, so it holds on any screen size. "half off"
    // starts 100 px inside the bottom-right corner but is 200×150, and "larger than it" is one
    // pixel wider and taller than the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QTest::addColumn<QRect>("remembered");
    QTest::addColumn<bool>("restored");
    QTest::newRow("on the screen")
        << QRect(screen.topLeft() + QPoint(10, 10), QSize(200, 150)) << true;
    QTest::newRow("beside it") << QRect(screen.topRight() + QPoint(50, 0), QSize(200, 150))
                               << false;
    QTest::newRow("half off") << QRect(screen.bottomRight() - QPoint(100, 100), QSize(200, 150))
                              << false;
    QTest::newRow("larger than it")
        << QRect(screen.topLeft(), screen.size() + QSize(1, 1)) << false;
}

void WindowGeometryTest::restore_ignoresWhatFitsNoScreen()
{
    QFETCH(QRect, remembered);
    QFETCH(bool, restored);
    {
        QDialog first;
        first.setGeometry(remembered);
        // Saved directly, without showing the window.
        WindowGeometry::save(&first, "BankOptionForm");
    }
    QDialog second;
    second.setGeometry(20, 20, 120, 90);
    QCOMPARE(WindowGeometry::restore(&second, "BankOptionForm"), restored);
    // When the rectangle is refused, the window keeps the geometry it had.
    QCOMPARE(second.geometry(), restored ? remembered : QRect(20, 20, 120, 90));
}

void WindowGeometryTest::noStore_keepsNothing()
{
    // The store is cleared within the test, overriding the one init set.
    WindowGeometry::setStore({});
    QDialog first;
    WindowGeometry::keep(&first, "MainForm");
    first.setGeometry(10, 10, 200, 100);
    first.show();
    first.reject();
    QVERIFY(!WindowGeometry::restore(&first, "MainForm"));
    // The temporary folder stays empty, so no windows.ini was written.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

QTEST_MAIN(WindowGeometryTest)
#include "tst_windowgeometry.moc"
