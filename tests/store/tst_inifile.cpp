/*
 * Tests IniFile against the rules the Windows profile functions follow: encoding detection (byte
 * order marks, UTF-8, GB18030, code page 936), ASCII-only case folding, the first duplicate
 * winning, trimming and quote stripping, and edits that keep every other line's bytes and the
 * file's line ends. Helpers turn text into bytes in each encoding, and fileWith writes them to a
 * fresh file in a temporary folder. Each test opens an IniFile on that file, reads or edits it,
 * saves, and compares the raw bytes. The recorded tests replay call scripts captured on Windows
 * against their input files and compare each answer and the final file.
 */
#include "store/apperror.h"
#include "store/inifile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {
// Prepends the UTF-16LE byte order mark to the encoded text, the form
// save_newFile_isUtf16LeWithBom expects of a newly written file.
QByteArray utf16le(const QString &text)
{
    return QByteArray("\xFF\xFE", 2) +
           QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(text));
}

// The big-endian counterpart, with its own byte order mark.
QByteArray utf16be(const QString &text)
{
    return QByteArray("\xFE\xFF", 2) +
           QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(text));
}

// UTF-8 with its three-byte byte order mark; utf8 below gives the same text without it.
QByteArray utf8Bom(const QString &text)
{
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

QByteArray gb18030(const QString &text)
{
    return QByteArray(QStringEncoder("GB18030").encode(text));
}

// Code page 936 as Windows has it: 0x80 is the euro sign there and nothing in GB18030.
QByteArray cp936(const QString &text)
{
    return QByteArray(QStringEncoder("windows-936").encode(text));
}

// A missing or unreadable file reads as empty bytes, so a comparison against it fails instead of
// aborting.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files recorded from the Windows profile functions: input.ini, the calls of script.txt and
// what each call answered in expected.txt.
QDir recordedCase(const QString &name)
{
    // Tries both relative paths, so the recorded data is found from either folder layout.
    QString root = QFINDTESTDATA("store/data/ini-windows");
    if (root.isEmpty())
        root = QFINDTESTDATA("data/ini-windows");
    return QDir(root + u'/' + name);
}

// The quoted strings of one line kind ("value", "item") in the answer to call number `step`.
QStringList recordedAnswer(const QDir &dir, int step, const QString &kind)
{
    // expected.txt holds one block per call, each headed by a line that starts with '## ' and the
    // call's number; splitting at those headers gives one string per block.
    const QString expected =
        QString::fromUtf8(bytesOf(dir.filePath(QStringLiteral("expected.txt"))));
    const QStringList blocks = expected.split(
        QRegularExpression(QStringLiteral("^## "), QRegularExpression::MultilineOption));
    QStringList strings;
    for (const QString &block : blocks) {
        // The trailing space keeps step 1 from matching the block of call 12.
        if (!block.startsWith(QString::number(step) + u' '))
            continue;
        for (const QString &line : block.split(u'\n')) {
            // For kind value, the line value "abc" yields abc: the kind, a blank and the opening
            // quote are skipped, and the closing quote is chopped off.
            if (line.startsWith(kind + QStringLiteral(" \"")) && line.endsWith(u'"'))
                strings.append(line.mid(kind.size() + 2).chopped(1));
        }
    }
    return strings;
}

using Encoder = std::function<QByteArray(const QString &)>;
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    // Holds every fixture file and is removed together with the test object.
    QTemporaryDir m_dir;
    int m_count = 0;

    // Numbered names f1.ini, f2.ini and so on give each call a path no earlier test used; the file
    // itself is not created here.
    QString newPath() { return m_dir.filePath(QStringLiteral("f%1.ini").arg(++m_count)); }

    // The write must succeed in full or the run stops, since a partial fixture would make every
    // later comparison meaningless.
    QString fileWith(const QByteArray &bytes)
    {
        const QString path = newPath();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return path;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void value_lookup_data();
    void value_lookup();
    void keys_firstOfDuplicatesInFileOrder();
    void setValue_placesLines_data();
    void setValue_placesLines();
    void eraseAndRewrite_keepsEncodingAndOtherLines_data();
    void eraseAndRewrite_keepsEncodingAndOtherLines();
    void save_noChange_leavesFileUntouched_data();
    void save_noChange_leavesFileUntouched();
    void save_newFile_isUtf16LeWithBom();
    void setValue_refusesInjection_data();
    void setValue_refusesInjection();
    void save_unwritablePath_throws();
    void recorded_replaysAsWindows_data();
    void recorded_replaysAsWindows();
    void recorded_euroInCp936();
    void recorded_beyondCp936_switchesToUtf16();
};

void TestIniFile::value_lookup_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "<none>" when the key is not found

    // The same section, key and value in every encoding the reader must detect, with CRLF line
    // ends.
    const QString chinese = QStringLiteral("[用户单元格]\r\n备注=隐藏\r\n");
    QTest::newRow("utf-16le") << utf16le(chinese) << "用户单元格"
                              << "备注"
                              << "隐藏";
    QTest::newRow("utf-16be") << utf16be(chinese) << "用户单元格"
                              << "备注"
                              << "隐藏";
    QTest::newRow("utf-8 bom") << utf8Bom(chinese) << "用户单元格"
                               << "备注"
                               << "隐藏";
    QTest::newRow("utf-8") << utf8(chinese) << "用户单元格"
                           << "备注"
                           << "隐藏";
    QTest::newRow("gb18030") << gb18030(chinese) << "用户单元格"
                             << "备注"
                             << "隐藏";
    // This row and the next need different readings: this one passes only if the bytes are read as
    // code page 936, the next only if GB18030's four-byte sequences are decoded.
    QTest::newRow("cp936 euro") << cp936(QStringLiteral("[节]\r\n键=€ 值\r\n")) << "节"
                                << "键"
                                << "€ 值";
    QTest::newRow("gb18030 four-byte") << gb18030(QStringLiteral("[节]\r\n键=😀€\r\n")) << "节"
                                       << "键"
                                       << "😀€";
    // A trailing odd byte leaves half a UTF-16 unit; the lines before it must still read.
    QTest::newRow("utf-16 cut in half a unit") << utf16le(QStringLiteral("[s]\r\nk=v")) + 'x' << "s"
                                               << "k"
                                               << "v";
    // A byte order mark followed by one odd byte holds no key at all.
    QTest::newRow("bom only") << QByteArray("\xFF\xFE\x41", 3) << "s"
                              << "k"
                              << "<none>";

    // ASCII letters match in any case, but É and é count as different letters.
    QTest::newRow("ascii case ignored") << utf8("[Sec]\r\nKey=v") << "sEC"
                                        << "kEY"
                                        << "v";
    QTest::newRow("non-ascii case kept") << utf8("[s]\r\nÉcu=v") << "s"
                                         << "écu"
                                         << "<none>";
    QTest::newRow("non-ascii exact") << utf8("[s]\r\nÉcu=v") << "s"
                                     << "Écu"
                                     << "v";
    // Only the first of two sections that differ just in case is read: its k gives 1, and j, which
    // only the second one has, is not found.
    QTest::newRow("first duplicate section") << utf8("[s]\nk=1\n[S]\nk=2\nj=3\n") << "s"
                                             << "k"
                                             << "1";
    QTest::newRow("later duplicate section ignored") << utf8("[s]\nk=1\n[S]\nk=2\nj=3\n") << "s"
                                                     << "j"
                                                     << "<none>";
    QTest::newRow("first duplicate key") << utf8("[s]\nk=1\nK=2\n") << "s"
                                         << "k"
                                         << "1";

    // Blanks and tabs around the brackets, the key and the value are dropped; those inside the
    // value stay.
    QTest::newRow("blanks dropped") << utf8("  [ s ]  \n \t k \t=  a b \t\n") << "s"
                                    << "k"
                                    << "a b";
    QTest::newRow("split at first =") << utf8("[s]\nk=a=b\n") << "s"
                                      << "k"
                                      << "a=b";
    QTest::newRow("empty value") << utf8("[s]\nk=\n") << "s"
                                 << "k"
                                 << "";
    // Quotes are stripped only as a matching pair around the whole value, and the blanks inside
    // them are kept.
    QTest::newRow("double quotes") << utf8("[s]\nk=\" a \"\n") << "s"
                                   << "k"
                                   << " a ";
    QTest::newRow("single quotes") << utf8("[s]\nk='a'\n") << "s"
                                   << "k"
                                   << "a";
    QTest::newRow("empty quotes") << utf8("[s]\nk=\"\"\n") << "s"
                                  << "k"
                                  << "";
    // Mismatched quotes, a lone quote, or quotes that do not start the value leave it as written.
    QTest::newRow("unmatched quotes") << utf8("[s]\nk=\"a'\n") << "s"
                                      << "k"
                                      << "\"a'";
    QTest::newRow("lone quote") << utf8("[s]\nk=\"\n") << "s"
                                << "k"
                                << "\"";
    QTest::newRow("quote inside") << utf8("[s]\nk=a\"b\"\n") << "s"
                                  << "k"
                                  << "a\"b\"";

    // Only ';', even after indentation, starts a comment; '#' stays part of the key.
    QTest::newRow("semicolon comment") << utf8("[s]\n;k=1\n") << "s"
                                       << ";k"
                                       << "<none>";
    QTest::newRow("indented comment") << utf8("[s]\n  ;k=1\n") << "s"
                                      << ";k"
                                      << "<none>";
    QTest::newRow("hash is no comment") << utf8("[s]\n#k=1\n") << "s"
                                        << "#k"
                                        << "1";
    QTest::newRow("line without =") << utf8("[s]\nk\n") << "s"
                                    << "k"
                                    << "<none>";
    // Lone CR, LF and CRLF all end lines, also mixed in one file.
    QTest::newRow("cr line ends") << utf8("[a]\rk=1\r[s]\rk=2\r") << "s"
                                  << "k"
                                  << "2";
    QTest::newRow("mixed line ends") << utf8("[a]\r\nk=1\n[s]\rk=2") << "s"
                                     << "k"
                                     << "2";
    // A section name runs to the last ']' on its line and the text after it is ignored; a line
    // with '[' but no ']' is read as a key line.
    QTest::newRow("name to the last ]") << utf8("[a]b] x\nk=1\n") << "a]b"
                                        << "k"
                                        << "1";
    QTest::newRow("[ without ] is a key line") << utf8("[s]\n[k=1\n") << "s"
                                               << "[k"
                                               << "1";
    // Keys above the first section header belong to no section.
    QTest::newRow("key before any section") << utf8("k=1\n[s]\n") << "s"
                                            << "k"
                                            << "<none>";
}

void TestIniFile::value_lookup()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // Opened const, so reading must work without any write.
    const IniFile ini(fileWith(bytes));
    QVERIFY(ini.exists());
    QCOMPARE(ini.value(section, key, QStringLiteral("<none>")), expected);
    // contains must agree with value's not-found case.
    QCOMPARE(ini.contains(section, key), expected != QStringLiteral("<none>"));
}

void TestIniFile::keys_firstOfDuplicatesInFileOrder()
{
    // Section [s] holds B, a, the comment ;c, b (a case duplicate of B), a bare word, a blank key
    // and C; a later [S] repeats the section.
    const IniFile ini(fileWith(utf8("[s]\nB=1\na=2\n;c=3\nb=4\nnokey\n =5\nC=6\n"
                                    "[t]\nd=7\n[S]\ne=8\n")));
    // keys() keeps the first spelling of each key, skips comments, bare lines and blank keys, and
    // ignores the later [S] with e.
    QCOMPARE(ini.keys(QStringLiteral("S")), QStringList({"B", "a", "C"}));
    QCOMPARE(ini.keys(QStringLiteral("missing")), QStringList());
    // A file that does not exist has no keys.
    QCOMPARE(IniFile(newPath()).keys(QStringLiteral("s")), QStringList());
}

void TestIniFile::setValue_placesLines_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // The existing line is rewritten as the file's key spelling, '=', and the value, dropping the
    // blanks around both; the blank line and the other section stay.
    QTest::newRow("changed in place, key spelling kept")
        << QByteArray("; head\r\n[a]\r\n  Key = 1 \r\n\r\n[b]\r\nx=2\r\n") << "A"
        << "KEY"
        << "9" << QByteArray("; head\r\n[a]\r\nKey=9\r\n\r\n[b]\r\nx=2\r\n");
    // A new key goes right after the section's last entry, ahead of trailing comments and blank
    // lines; in a section with no entries it goes right after the header.
    QTest::newRow("new key after the last entry")
        << QByteArray("[a]\r\nk=1\r\n; note\r\n\r\n[b]\r\n") << "a"
        << "n"
        << "2" << QByteArray("[a]\r\nk=1\r\nn=2\r\n; note\r\n\r\n[b]\r\n");
    QTest::newRow("new key in a section without keys")
        << QByteArray("[a]\r\n; note\r\n[b]\r\n") << "a"
        << "n"
        << "2" << QByteArray("[a]\r\nn=2\r\n; note\r\n[b]\r\n");
    // A missing section goes at the end, after a line end is added to an unterminated last line;
    // section and key names are trimmed.
    QTest::newRow("missing section appended, last line ended")
        << QByteArray("[a]\r\nk=1") << " new "
        << " n "
        << "2" << QByteArray("[a]\r\nk=1\r\n[new]\r\nn=2\r\n");
    QTest::newRow("new key at the very end") << QByteArray("[a]\r\nk=1") << "a"
                                             << "n"
                                             << "2" << QByteArray("[a]\r\nk=1\r\nn=2\r\n");
    // New lines take the line end the file already uses.
    QTest::newRow("lf file stays lf") << QByteArray("[a]\nk=1\n") << "b"
                                      << "n"
                                      << "2" << QByteArray("[a]\nk=1\n[b]\nn=2\n");
    QTest::newRow("cr file stays cr") << QByteArray("[a]\rk=1\r") << "a"
                                      << "n"
                                      << "2" << QByteArray("[a]\rk=1\rn=2\r");
    QTest::newRow("first duplicate section written") << QByteArray("[a]\nk=1\n[A]\nk=2\n") << "a"
                                                     << "k"
                                                     << "3" << QByteArray("[a]\nk=3\n[A]\nk=2\n");
    // A bare word that matches the key, case aside, becomes the entry where it stands, keeping its
    // spelling without blanks; a bare word in another section is left alone.
    QTest::newRow("bare line becomes the key in place")
        << QByteArray("[s]\r\nother\r\n JustAWord \r\nk=1\r\n") << "s"
        << "justaword"
        << "now" << QByteArray("[s]\r\nother\r\nJustAWord=now\r\nk=1\r\n");
    QTest::newRow("bare line of another section kept")
        << QByteArray("[a]\r\nk\r\n[b]\r\nx=1\r\n") << "b"
        << "k"
        << "1" << QByteArray("[a]\r\nk\r\n[b]\r\nx=1\r\nk=1\r\n");
    // A value that code page 936 cannot hold turns an ASCII file into UTF-16LE with a byte order
    // mark; an empty file is written the same way, with CRLF line ends.
    QTest::newRow("ascii file, beyond code page 936")
        << QByteArray("[a]\r\nk=1\r\n") << "a"
        << "e" << QStringLiteral("😀") << utf16le(QStringLiteral("[a]\r\nk=1\r\ne=😀\r\n"));
    QTest::newRow("empty file") << QByteArray() << "a"
                                << "k"
                                << "1" << utf16le(QStringLiteral("[a]\r\nk=1\r\n"));
}

void TestIniFile::setValue_placesLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    const QString path = fileWith(before);
    IniFile ini(path);
    ini.setValue(section, key, value);
    // The new value is visible before save, reads back trimmed, and is read again from the saved
    // file by a fresh object.
    QCOMPARE(ini.value(section, key), value.trimmed());
    ini.save();
    QCOMPARE(bytesOf(path), after);
    QCOMPARE(IniFile(path).value(section, key), value.trimmed());
}

void TestIniFile::eraseAndRewrite_keepsEncodingAndOtherLines_data()
{
    // Each encoder makes both the fixture and the expected bytes, so the rewrite must keep the
    // file's encoding.
    QTest::addColumn<Encoder>("encode");
    QTest::addColumn<QString>("kept"); // on a line the writes do not touch
    QTest::newRow("utf-16le") << Encoder(utf16le) << QString();
    QTest::newRow("utf-16be") << Encoder(utf16be) << QString();
    QTest::newRow("utf-8 bom") << Encoder(utf8Bom) << QString();
    QTest::newRow("utf-8") << Encoder(utf8) << QString();
    QTest::newRow("cp936") << Encoder(cp936) << QString();
    QTest::newRow("cp936 euro") << Encoder(cp936) << QStringLiteral("€");
    QTest::newRow("gb18030 four-byte") << Encoder(gb18030) << QStringLiteral("😀€");
}

void TestIniFile::eraseAndRewrite_keepsEncodingAndOtherLines()
{
    QFETCH(Encoder, encode);
    QFETCH(QString, kept);
    // Two sections differ from TDBGridEh only in case, and one holds a comment and a blank line;
    // the header comment and [其他], with its odd spacing and hash line, must survive byte for byte.
    const QString before =
        QStringLiteral("; 头部注释%1\r\n[TDBGridEh]\r\nDBGridEh1.旧=1\r\n; 内部\r\n\r\n"
                       "[其他]\r\n# 井号 \r\n 怪行  \r\n键 = 值 \r\n"
                       "[tdbgrideh]\r\nz=3\r\n")
            .arg(kept);
    // Both TDBGridEh sections go with all their lines, and the written key starts the section
    // again at the end of the file.
    const QString after =
        QStringLiteral("; 头部注释%1\r\n[其他]\r\n# 井号 \r\n 怪行  \r\n键 = 值 \r\n"
                       "[TDBGridEh]\r\nDBGridEh1.新=0,64\r\n")
            .arg(kept);
    const QString path = fileWith(encode(before));

    IniFile ini(path);
    // Erasing removes every case variant of the section, as the z check shows.
    ini.eraseSection(QStringLiteral("TDBGridEh"));
    QVERIFY(!ini.contains(QStringLiteral("TDBGridEh"), QStringLiteral("z")));
    ini.setValue(QStringLiteral("TDBGridEh"), QStringLiteral("DBGridEh1.新"),
                 QStringLiteral("0,64"));
    ini.save();

    QCOMPARE(bytesOf(path), encode(after));
}

void TestIniFile::save_noChange_leavesFileUntouched_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("eraseFirst");

    // Each row writes what the file already says once the reader has trimmed it; the bytes must
    // stay exactly as they were, odd spacing and mixed line ends included.
    QTest::newRow("same value, odd spacing") << QByteArray("[a]\n  k =  v \n[b]\r\n") << "A"
                                             << "K"
                                             << "v" << false;
    QTest::newRow("value with blanks that read away") << QByteArray("[a]\r\nk=v\r\n") << "a"
                                                      << "k"
                                                      << " v " << false;
    QTest::newRow("gb18030, same value") << gb18030(QStringLiteral("[节]\r\n键=值\r\n")) << "节"
                                         << "键"
                                         << "值" << false;
    QTest::newRow("utf-16be, same value") << utf16be(QStringLiteral("[节]\r\n键=值\r\n")) << "节"
                                          << "键"
                                          << "值" << false;
    // Erasing the last section and writing its only key back yields the same lines, so this also
    // counts as no change.
    QTest::newRow("last section erased and written again")
        << utf16le(QStringLiteral("[a]\r\nx=1\r\n[节]\r\n键=值\r\n")) << "节"
        << "键"
        << "值" << true;
}

void TestIniFile::save_noChange_leavesFileUntouched()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, eraseFirst);

    const QString path = fileWith(bytes);
    IniFile ini(path);
    // Erasing a section that is not there must not count as a change.
    ini.eraseSection(QStringLiteral("no such section"));
    if (eraseFirst)
        ini.eraseSection(section);
    ini.setValue(section, key, value);
    ini.save();
    QCOMPARE(bytesOf(path), bytes);
}

void TestIniFile::save_newFile_isUtf16LeWithBom()
{
    const QString path = newPath();
    IniFile ini(path);
    QVERIFY(!ini.exists());
    ini.save(); // nothing written yet: no file either
    QVERIFY(!QFile::exists(path));

    // The first write to a new file produces UTF-16LE with a byte order mark and CRLF line ends.
    ini.setValue(QStringLiteral("节"), QStringLiteral("键"), QStringLiteral("值"));
    ini.save();
    QVERIFY(ini.exists());
    QCOMPARE(bytesOf(path), utf16le(QStringLiteral("[节]\r\n键=值\r\n")));
}

void TestIniFile::setValue_refusesInjection_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    // Line breaks or NUL in any name or value, '=' in a key, and keys that would read as a
    // comment, a section header or nothing are all refused.
    QTest::newRow("cr in value") << "s"
                                 << "k"
                                 << "a\rb";
    QTest::newRow("lf in value") << "s"
                                 << "k"
                                 << "a\n[x]";
    QTest::newRow("nul in value") << "s"
                                  << "k" << QString::fromUtf16(u"a\0b", 3);
    QTest::newRow("lf in key") << "s"
                               << "k\nx"
                               << "v";
    QTest::newRow("nul in key") << "s" << QString::fromUtf16(u"k\0", 2) << "v";
    QTest::newRow("cr in section") << "s\r"
                                   << "k"
                                   << "v";
    QTest::newRow("lf in section") << "s]\n[t"
                                   << "k"
                                   << "v";
    QTest::newRow("= in key") << "s"
                              << "a=b"
                              << "v";
    QTest::newRow("comment key") << "s"
                                 << " ;k"
                                 << "v";
    QTest::newRow("section-like key") << "s"
                                      << "[k]"
                                      << "v";
    QTest::newRow("blank key") << "s"
                               << "  "
                               << "v";
}

void TestIniFile::setValue_refusesInjection()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const QByteArray bytes("[s]\r\nk=1\r\n");
    const QString path = fileWith(bytes);
    IniFile ini(path);
    // The refused call throws AppError, and the save after it leaves the bytes as they were, so
    // the call left nothing pending.
    QVERIFY_THROWS_EXCEPTION(AppError, ini.setValue(section, key, value));
    ini.save();
    QCOMPARE(bytesOf(path), bytes);
}

void TestIniFile::save_unwritablePath_throws()
{
    // A regular file in the folder position makes the second path unwritable; the first path's
    // folder does not exist.
    const QString blocker = fileWith("not a folder");
    for (const QString &path :
         {m_dir.filePath(QStringLiteral("missing/x.ini")), blocker + QStringLiteral("/x.ini")}) {
        IniFile ini(path);
        ini.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("v"));
        try {
            ini.save();
            QFAIL("save() did not throw");
        } catch (const AppError &error) {
            // The error message must name the file.
            QVERIFY2(error.text().contains(QStringLiteral("x.ini")), qPrintable(error.text()));
        }
    }
}

void TestIniFile::recorded_replaysAsWindows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("calls"); // how many calls of the script to make; 0 for all
    QTest::newRow("bare line becomes the key") << "14-no-equals-lines" << 0;
    QTest::newRow("chinese into an ascii file") << "31-chinese-into-ansi-acp936" << 0;
    // The emoji write of this one is ours on purpose (below): the reads before it.
    QTest::newRow("gbk file read") << "38-gbk-roundtrip-acp936" << 3;
}

void TestIniFile::recorded_replaysAsWindows()
{
    QFETCH(QString, name);
    QFETCH(int, calls);
    const QDir dir = recordedCase(name);
    // The recorded input is copied to a fresh file, so the replay never alters the data folder.
    const QString path = fileWith(bytesOf(dir.filePath(QStringLiteral("input.ini"))));
    // script.txt holds one tab-separated call per line: PUT section key value, GET section key
    // default, or KEYS section; any other verb is skipped.
    const QStringList script =
        QString::fromUtf8(bytesOf(dir.filePath(QStringLiteral("script.txt"))))
            .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(!script.isEmpty(), qPrintable(dir.path()));
    if (calls == 0)
        calls = script.size();

    // Each call reads the file afresh and a write saves at once, as the Windows functions do.
    for (int step = 1; step <= calls; ++step) {
        // Steps count from 1, matching the numbers in the headers of expected.txt.
        const QStringList call = script.at(step - 1).split(u'\t');
        const QString &what = call.first();
        if (what == u"PUT") {
            IniFile ini(path);
            ini.setValue(call.at(1), call.at(2), call.at(3));
            ini.save();
        } else if (what == u"GET") {
            QCOMPARE(IniFile(path).value(call.at(1), call.at(2), call.at(3)),
                     recordedAnswer(dir, step, QStringLiteral("value"))
                         .value(0, QStringLiteral("<none>")));
        } else if (what == u"KEYS") {
            QCOMPARE(IniFile(path).keys(call.at(1)),
                     recordedAnswer(dir, step, QStringLiteral("item")));
        }
    }
    // The final file is compared with Windows' result.ini only after a full replay.
    if (calls == script.size())
        QCOMPARE(bytesOf(path), bytesOf(dir.filePath(QStringLiteral("result.ini"))));
}

void TestIniFile::recorded_euroInCp936()
{
    const QDir dir = recordedCase(QStringLiteral("38-gbk-roundtrip-acp936"));
    const QByteArray recorded = bytesOf(dir.filePath(QStringLiteral("result.ini")));
    // The recorded answer to the fifth call is the value Windows stored, which starts with the
    // euro sign.
    const QString stored = recordedAnswer(dir, 5, QStringLiteral("value")).value(0);
    QVERIFY(stored.startsWith(u'€'));

    // What Windows made of the value, written by us, gives the bytes Windows wrote.
    QString path = fileWith(bytesOf(dir.filePath(QStringLiteral("input.ini"))));
    IniFile ini(path);
    ini.setValue(QStringLiteral("银行"), QStringLiteral("新键"), stored);
    ini.save();
    QCOMPARE(bytesOf(path), recorded);

    // The file Windows wrote reads back, and its lines keep their bytes through a rewrite.
    path = fileWith(recorded);
    IniFile again(path);
    QCOMPARE(again.value(QStringLiteral("银行"), QStringLiteral("新键")), stored);
    again.setValue(QStringLiteral("x"), QStringLiteral("k"), QStringLiteral("v"));
    again.save();
    // The new section is appended after the recorded bytes, which stay unchanged.
    QCOMPARE(bytesOf(path), recorded + "[x]\r\nk=v\r\n");
}

void TestIniFile::recorded_beyondCp936_switchesToUtf16()
{
    const QDir dir = recordedCase(QStringLiteral("38-gbk-roundtrip-acp936"));
    const QByteArray input = bytesOf(dir.filePath(QStringLiteral("input.ini")));
    // Mixes the euro sign, Chinese and an emoji; the emoji has no form in code page 936.
    const QString value = QStringLiteral("€ 欧元 😀");
    const QString path = fileWith(input);
    IniFile ini(path);
    ini.setValue(QStringLiteral("银行"), QStringLiteral("新键"), value);
    ini.save();

    // Neither "?" nor bytes only GB18030 knows: the whole file as UTF-16, as a new one is.
    const QString text = QStringDecoder("windows-936").decode(input);
    QCOMPARE(bytesOf(path),
             utf16le(text + QStringLiteral("新键=") + value + QStringLiteral("\r\n")));
    // The whole value reads back from the UTF-16 file.
    QCOMPARE(IniFile(path).value(QStringLiteral("银行"), QStringLiteral("新键")), value);
}

// Builds main without a GUI application object.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
