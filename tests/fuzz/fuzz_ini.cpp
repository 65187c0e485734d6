// The INI reader on any file: read every section and key, then change one key, add another,
// erase a section, save, and read the result back through a fresh reader. Whatever the writes
// did not touch must read back as before.

#include "fuzzcommon.h"
#include "store/inifile.h"
#include "store/initextcodec.h"

#include <QFile>
#include <QRegularExpression>

namespace {

struct Entry
{
    QString section;
    QString key;
    QString value;
};

bool sameAsciiName(const QString &a, const QString &b)
{
    const auto fold = [](QString name) {
        for (QChar &c : name) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
        return name.trimmed();
    };
    return fold(a) == fold(b);
}

// Wider than the reader's ASCII-only folding, so a check is skipped rather than wrongly made.
bool maybeSameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// Section names as they appear in the text, in file order.
QStringList sectionNames(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList names;
    for (const QString &line : text.split(lineEnd)) {
        const QString body = line.trimmed();
        const qsizetype close = body.lastIndexOf(u']');
        if (body.startsWith(u'[') && close > 0)
            names.append(body.mid(1, close - 1).trimmed());
    }
    return names;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzScratchDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzzScratchDir().filePath(QStringLiteral("fuzz.ini"));
    const QByteArray bytes = fuzzBytes(data, size);
    writeFile(path, bytes);

    IniFile ini(path);
    FUZZ_CHECK(ini.exists());
    const QStringList sections =
        sectionNames(IniTextCodec::decode(bytes, IniTextCodec::detect(bytes))).mid(0, 64);
    QList<Entry> before;
    for (const QString &section : sections) {
        for (const QString &key : ini.keys(section)) {
            FUZZ_CHECK(!key.isEmpty());
            FUZZ_CHECK(ini.contains(section, key));
            before.append({section, key, ini.value(section, key)});
        }
    }

    // Add a key in a new section, change the first key of the first section (or add one), and
    // erase another section. What is added is plain ASCII, Chinese, or Chinese with a character
    // code page 936 lacks, so that a write may leave nothing but ASCII in a code page 936 file,
    // add to it, or turn it to UTF-16.
    const size_t variant = size % 3;
    const bool chinese = variant != 0;
    const QString addedSection = chinese ? QStringLiteral("Fuzz 新节") : QStringLiteral("Fuzz");
    const QString addedKey = chinese ? QStringLiteral("新键") : QStringLiteral("k2");
    const QString addedValue = variant == 0   ? QStringLiteral("v 1")
                               : variant == 1 ? QStringLiteral("新值 1")
                                              : QStringLiteral("新值 😀");
    const QString section = sections.isEmpty() ? QStringLiteral("s") : sections.first();
    const QStringList firstKeys = ini.keys(section);
    const QString key = firstKeys.isEmpty() ? QStringLiteral("k") : firstKeys.first();
    const QString value = QStringLiteral("v%1").arg(size);
    QString erased;
    for (const QString &name : sections) {
        if (!maybeSameName(name, section) && !maybeSameName(name, addedSection)) {
            erased = name;
            break;
        }
    }
    try {
        ini.setValue(addedSection, addedKey, addedValue);
        ini.setValue(section, key, value); // the file may hold the added key already
        if (!erased.isNull())
            ini.eraseSection(erased);
        ini.save();
    } catch (const AppError &) {
        return 0; // names read from the file may hold a NUL, which is never written
    }

    const IniFile again(path);
    FUZZ_CHECK(again.value(section, key) == value);
    const bool sameKey = sameAsciiName(section, addedSection) && sameAsciiName(key, addedKey);
    FUZZ_CHECK(again.value(addedSection, addedKey) == (sameKey ? value : addedValue));
    if (!erased.isNull())
        FUZZ_CHECK(again.keys(erased).isEmpty());
    for (const Entry &entry : before) {
        if (maybeSameName(entry.section, section) && maybeSameName(entry.key, key))
            continue;
        if (maybeSameName(entry.section, addedSection) ||
            (!erased.isNull() && maybeSameName(entry.section, erased)))
            continue;
        FUZZ_CHECK(again.value(entry.section, entry.key) == entry.value);
    }
    return 0;
}
