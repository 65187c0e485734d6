/*
 * Tests the store layer under the program's screens: per-bank file paths, Jet-style connection
 * strings, refusal of files that are not databases, SQLite page cache sizes, DataSet reading and
 * writing, slices of the catalogue menu, and the mapping of declared column types to field kinds.
 * Most tests create a Fixture, write schema text into its accounts or catalogue database, and call
 * connect before opening a connection by name. Tests that need local database files skip when
 * Fixture::onServer() is true.
 */
#include "fixture.h"
#include "store/apperror.h"
#include "store/catalogue.h"
#include "store/connection.h"
#include "store/connectionstring.h"
#include "store/dataset.h"
#include "store/fieldkind.h"
#include "store/paths.h"
#include "store/sqldialect.h"
#include "store/statements.h"
#include "testschema.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

class DataStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void paths_perBankFiles();
    void paths_matchWithoutLetterCase();
    void connectionString_layout();
    void connectionString_readsPartsBack();
    void open_refusesWhatIsNotADatabase_data();
    void open_refusesWhatIsNotADatabase();
    void open_catalogueKeepsASmallPageCache();
    void dataSet_readsRowsAndBindsQuotes();
    void catalogue_readsSlicesInTheCategorysOrder();
    void fieldKinds_fromDeclaredTypes_data();
    void fieldKinds_fromDeclaredTypes();
};

void DataStoreTest::paths_perBankFiles()
{
    Fixture fixture;
    // Bank code B01 gives Config/B01Cell.ini and Config/B01BasicInfo.ini under the fixture's
    // folder.
    QCOMPARE(Paths::cellFile("B01"), fixture.dir() + "Config/B01Cell.ini");
    QCOMPARE(Paths::layoutFile("B01"), fixture.dir() + "Config/B01BasicInfo.ini");
    QCOMPARE(Paths::accountsDatabase(), fixture.dir() + "DATA/myDB.mdb");
    // Codes with .. and either kind of path separator throw AppError instead of reaching outside
    // Config.
    QVERIFY_THROWS_EXCEPTION(AppError, Paths::layoutFile("../../etc/B01"));
    QVERIFY_THROWS_EXCEPTION(AppError, Paths::cellFile("B01\\..\\x"));
}

void DataStoreTest::paths_matchWithoutLetterCase()
{
    Fixture fixture;
    // The default DATA folder is removed, so only the lower-case copy can match.
    QDir(fixture.path("DATA")).removeRecursively();
    fixture.writeFile("data/MYDB.MDB", "x");
    fixture.writeFile("config/b01cell.INI", "x");
    QCOMPARE(Paths::accountsDatabase(), fixture.dir() + "data/MYDB.MDB");
    QCOMPARE(Paths::cellFile("B01"), fixture.dir() + "config/b01cell.INI");
    // resolveIn takes backslashes, as stored by Windows, and returns the names as they are spelled
    // on disk.
    QCOMPARE(Paths::resolveIn("/", fixture.dir() + "DATA\\mydb.MDB"),
             fixture.dir() + "data/MYDB.MDB");
}

void DataStoreTest::connectionString_layout()
{
    // The password is appended raw even with ';' and '=' in it, which is why the password part
    // comes last.
    QCOMPARE(ConnectionString::providerPrefix() + "/opt/v/" +
                 ConnectionString::accountsRest("pw;x=1"),
             QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/v/DATA\\mydb.MDB;"
                            "Persist Security Info=False;Jet OLEDB:Database Password=pw;x=1"));
    QCOMPARE(ConnectionString::build("/opt/v/", "DATA\\BankSQL.MDB", "secret"),
             QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/opt/v/DATA\\BankSQL.MDB;"
                            "Persist Security Info=False;Jet OLEDB:Database Password=secret"));
}

void DataStoreTest::connectionString_readsPartsBack()
{
    const QString s = ConnectionString::build("/opt/v/", "DATA\\mydb.MDB", "p;w=d");
    // The password comes back as p;w=d, whole, although it contains both separators.
    QCOMPARE(ConnectionString::dataSource(s), QStringLiteral("/opt/v/DATA\\mydb.MDB"));
    QCOMPARE(ConnectionString::password(s), QStringLiteral("p;w=d"));
    // Key lookup ignores letter case: B finds b.
    QCOMPARE(ConnectionString::part("a=1;b=2", "B"), QStringLiteral("2"));
    // A folder name with ';' and '=' in it stays whole.
    const QString odd = ConnectionString::build("/opt/a;b=c/", "DATA\\mydb.MDB", "pw");
    QCOMPARE(ConnectionString::dataSource(odd), QStringLiteral("/opt/a;b=c/DATA\\mydb.MDB"));
    QCOMPARE(ConnectionString::password(odd), QStringLiteral("pw"));
    // Text with no key=value pair gives an empty string, not an error.
    QCOMPARE(ConnectionString::part("garbage", "Data Source"), QString());
}

void DataStoreTest::open_refusesWhatIsNotADatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // A file that starts like a Jet database must be called Access. Plain text is reported against
    // SQLite, and an empty file and a missing file each get their own wording.
    QByteArray jet(4, '\0');
    jet += "Standard Jet DB";
    jet += QByteArray(64, '\1');
    QTest::newRow("access file") << jet << "Access";
    QTest::newRow("text file") << QByteArray("hello, not a database") << "SQLite";
    QTest::newRow("empty file") << QByteArray() << "空文件";
    // "-" means no file is written at all.
    QTest::newRow("missing file") << QByteArray("-") << "找不到数据文件";
}

void DataStoreTest::open_refusesWhatIsNotADatabase()
{
    if (Fixture::onServer())
        QSKIP("local database files only");
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    Fixture fixture;
    if (content != "-")
        fixture.writeFile("DATA/myDB.mdb", content);
    fixture.connect();
    try {
        Connection::open(Connection::accountsName());
        QFAIL("opened");
    } catch (const AppError &error) {
        QVERIFY2(error.text().contains(expected), qPrintable(error.text()));
        // Every message except the missing-file one must name the file.
        QVERIFY(content == "-" || error.text().contains("myDB.mdb"));
    }
    // A failed open never leaves a new empty database behind.
    QCOMPARE(QFile::exists(fixture.path("DATA/myDB.mdb")), content != "-");
}

void DataStoreTest::open_catalogueKeepsASmallPageCache()
{
    if (Fixture::onServer())
        QSKIP("local database files only");
    Fixture fixture;
    fixture.writeCatalogue("CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n");
    fixture.writeAccounts("CREATE TABLE T_MoneyConfig (F_BankCode TEXT, indexID INTEGER);\n");
    fixture.connect();
    const auto cacheSize = [](const QString &connection) {
        QSqlQuery query(Connection::open(connection));
        return query.exec(QStringLiteral("PRAGMA cache_size")) && query.next()
                   ? query.value(0).toInt()
                   : 0;
    };
    QCOMPARE(cacheSize(Connection::catalogueName()), -256);
    // The account lists page through large tables: they keep SQLite's own size.
    QCOMPARE(cacheSize(Connection::accountsName()), -2000);
}

void DataStoreTest::dataSet_readsRowsAndBindsQuotes()
{
    Fixture fixture;
    fixture.writeCatalogue("CREATE TABLE T_LastBank (F_BankName TEXT, F_BankCode TEXT);\n");
    fixture.connect();
    // The catalogue table starts empty, so open yields a set that is empty and already at eof.
    DataSet set(Connection::catalogueName());
    set.open(Statements::selectLastBank(SqlDialect::of(Connection::catalogueName())));
    QVERIFY(set.isEmpty());
    QVERIFY(set.eof());
    // The name holds both quote kinds and the update puts a single quote in the code. Reading back
    // one exact row shows the statements survive quotes.
    set.execute(Statements::insertLastBank(SqlDialect::of(Connection::catalogueName()),
                                           "O'Brien \"银行\"", "B01"));
    set.execute(Statements::updateLastBank(SqlDialect::of(Connection::catalogueName()),
                                           "O'Brien \"银行\"", "B'2"));
    set.open(Statements::selectLastBank(SqlDialect::of(Connection::catalogueName())));
    QCOMPARE(set.recordCount(), 1);
    // Column lookup by name ignores letter case.
    QCOMPARE(set.text("f_bankname"), QStringLiteral("O'Brien \"银行\""));
    QCOMPARE(set.text("F_BankCode"), QStringLiteral("B'2"));
    // An unknown column, and text read as an integer, both throw rather than give a default.
    QVERIFY_THROWS_EXCEPTION(AppError, set.text("missing"));
    QVERIFY_THROWS_EXCEPTION(AppError, set.integer("F_BankCode"));
    set.next();
    QVERIFY(set.eof());
    // A query on a missing table throws from open.
    QVERIFY_THROWS_EXCEPTION(AppError, set.open(QStringLiteral("SELECT * FROM nowhere")));
}

void DataStoreTest::catalogue_readsSlicesInTheCategorysOrder()
{
    Fixture fixture;
    // Six menu rows in two categories, inserted interleaved. Each image is one distinct byte, so
    // its hex shows which row was read.
    fixture.writeCatalogue(
        QString::fromUtf8(TestSchema::Menu) +
        "INSERT INTO T_Menu VALUES (1, '甲', '', X'01'), (2, '公甲', '', X'02'), "
        "(1, '乙', '', X'03'), (1, '丙', '', X'04'), (2, '公乙', '', X'05'), "
        "(1, '丁', '', X'06');\n");
    fixture.connect();
    // Collects every entry readSlice passes to the callback, as name:hex. The callback returns
    // true each time.
    const auto slice = [](int category, int first, int count) {
        QStringList read;
        Catalogue::readSlice(category, first, count, [&read](const Catalogue::Entry &entry) {
            read << entry.name + QLatin1Char(':') + QString::fromLatin1(entry.image.toHex());
            return true;
        });
        return read;
    };
    // Category 1 holds the images 01, 03, 04 and 06 in that order. first 0 count 2 gives 01,03,
    // first 1 gives 03,04, first 3 count 5 is cut to 06, and first 4 is past the end, so the
    // result is empty.
    QCOMPARE(slice(1, 0, 2), QStringList({"甲:01", "乙:03"}));
    QCOMPARE(slice(1, 1, 2), QStringList({"乙:03", "丙:04"}));
    QCOMPARE(slice(1, 3, 5), QStringList{"丁:06"});
    QCOMPARE(slice(1, 4, 5), QStringList());
    // Category 2 holds 02 and 05, so position 1 is 05.
    QCOMPARE(slice(2, 1, 1), QStringList{"公乙:05"});
}

void DataStoreTest::fieldKinds_fromDeclaredTypes_data()
{
    QTest::addColumn<QString>("declared");
    QTest::addColumn<int>("kind");
    // Type names match without letter case and with a size suffix. CURRENCY, decimal(19, 4) and
    // Money all map to Currency.
    QTest::newRow("currency") << "CURRENCY" << int(FieldKind::Currency);
    QTest::newRow("decimal with size") << "decimal(19, 4)" << int(FieldKind::Currency);
    QTest::newRow("money") << "Money" << int(FieldKind::Currency);
    QTest::newRow("datetime") << "DATETIME" << int(FieldKind::DateTime);
    QTest::newRow("timestamp") << "timestamp" << int(FieldKind::DateTime);
    QTest::newRow("date") << "DATE" << int(FieldKind::Date);
    QTest::newRow("time") << "TIME" << int(FieldKind::Time);
    // BOOLEAN, YESNO and bit all become Boolean.
    QTest::newRow("boolean") << "BOOLEAN" << int(FieldKind::Boolean);
    QTest::newRow("yesno") << "YESNO" << int(FieldKind::Boolean);
    QTest::newRow("bit") << "bit" << int(FieldKind::Boolean);
    // TEXT, INTEGER and an empty declared type fall back to Other.
    QTest::newRow("text") << "TEXT" << int(FieldKind::Other);
    QTest::newRow("integer") << "INTEGER" << int(FieldKind::Other);
    QTest::newRow("none") << "" << int(FieldKind::Other);
}

void DataStoreTest::fieldKinds_fromDeclaredTypes()
{
    QFETCH(QString, declared);
    QFETCH(int, kind);
    QCOMPARE(int(FieldKinds::fromDeclaredType(declared)), kind);
}

QTEST_GUILESS_MAIN(DataStoreTest)
#include "tst_datastore.moc"
