/*
 * Tests CellFile on UTF-16LE files with a byte order mark, which fileWith writes into a temporary
 * directory. hiddenColumns reads the keys of the 用户单元格 section and keeps those naming one of the
 * given fields. hides matches one field against a key list, ignoring letter case and blanks at the
 * ends but not inner blanks. A missing file or section hides nothing.
 */
#include "store/cellfile.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TestCellFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString fileWith(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // FF FE is the UTF-16LE byte order mark, followed by the text encoded the same way.
        const QByteArray bytes = QByteArray("\xFF\xFE", 2) +
                                 QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
        // qFatal ends the run, since no check could mean anything without the file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void hiddenColumns_readsKeysOfItsSection()
    {
        const QString path =
            fileWith(QStringLiteral("B01Cell.ini"),
                     QStringLiteral("[其他]\r\n开户行=\r\n[用户单元格]\r\nRemark=\r\n"
                                    "余额=1\r\n;注释=\r\nremark=\r\n"));
        // Only keys naming a field of the table count; alike keys once, as first spelt.
        QCOMPARE(CellFile::hiddenColumns(path, {"REMARK ", "余额", "开户行", "户名"}),
                 QStringList({"Remark", "余额"}));
        // Old Mac line ends, and a later section of the same name is not read.
        const QString crOnly =
            fileWith(QStringLiteral("B03Cell.ini"),
                     QStringLiteral("[用户单元格]\r户名=\r[其他]\r余额=\r[用户单元格]\r余额=\r"));
        // 余额 appears only in the second 用户单元格 section, so only 户名 is hidden.
        QCOMPARE(CellFile::hiddenColumns(crOnly, {"户名", "余额"}), QStringList({"户名"}));
    }

    void hiddenColumns_missingFileOrSection_hidesNothing()
    {
        QCOMPARE(CellFile::hiddenColumns(m_dir.filePath(QStringLiteral("none.ini")), {"Remark"}),
                 QStringList());
        const QString path =
            fileWith(QStringLiteral("B02Cell.ini"), QStringLiteral("[其他]\r\nRemark=\r\n"));
        // The file exists, but with no 用户单元格 section no column is hidden.
        QCOMPARE(CellFile::hiddenColumns(path, {"Remark"}), QStringList());
    }

    void hides_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("hidden");

        QTest::newRow("same name") << "Remark" << true;
        QTest::newRow("other case, trailing blank") << "REMARK " << true;
        QTest::newRow("tab and control characters") << "\tremark\x01\x1f" << true;
        QTest::newRow("chinese with blanks") << " 余额 " << true;
        // " id" matches the key "ID" once trimmed and compared without case.
        QTest::newRow("id only by the key list") << " id" << true;
        QTest::newRow("longer name") << "Remarks" << false;
        QTest::newRow("inner blank kept") << "Re mark" << false;
        // A name of blanks alone is never hidden.
        QTest::newRow("blank name") << "  " << false;
    }

    void hides()
    {
        QFETCH(QString, field);
        QFETCH(bool, hidden);
        const QStringList keys{"Remark", "余额", "ID"};
        QCOMPARE(CellFile::hides(keys, field), hidden);
    }
};

QTEST_GUILESS_MAIN(TestCellFile)
#include "tst_cellfile.moc"
