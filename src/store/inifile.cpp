/*
 * Keeps an INI file as a list of its lines, each with its text, its line ending and its parsed
 * kind, so that saving writes every untouched line back byte for byte. The constructor loads and
 * parses the file. value(), contains() and keys() search sections and keys with ASCII-only case
 * folding, while setValue() and eraseSection() edit the line list and mark it changed. save()
 * writes only when something changed. It uses the detected encoding unless the text would not read
 * back, and replaces the file through QSaveFile.
 */
#include "store/inifile.h"

#include "store/apperror.h"
#include "store/storefault.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
QChar foldAscii(QChar c)
{
    // Only A to Z fold, so Key matches KEY, but non-ASCII letters must match exactly.
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

bool breaksLine(const QString &text)
{
    // A CR, LF or NUL in a name or value would break the one-line-per-entry layout when written.
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(0));
}

QString unquoted(const QString &value)
{
    // Only a matching pair of double or single quotes around the value is stripped. "a b" gives a
    // b, but "a' stays as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

void refuse(const QString &path, const QString &what, QString text)
{
    // Line breaks and NULs in the rejected text become spaces, so the error message stays on one
    // line.
    for (QChar &c : text) {
        if (c == u'\r' || c == u'\n' || c.isNull())
            c = u' ';
    }
    throw AppError(
        QStringLiteral("不能写入配置文件“%1”：%2“%3”含有换行、空字符或“=”等不能写入的字符。")
            .arg(path, what, text));
}
} // namespace

IniFile::IniFile(const QString &path) : m_path(path)
{
    load();
}

void IniFile::load()
{
    QFile file(m_path);
    // A missing file is not an error: the object starts empty, and save() creates the file.
    m_exists = QFileInfo(m_path).isFile();
    if (!m_exists)
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // The read error is kept rather than thrown. Reads then return their defaults, and save()
        // refuses to overwrite the file.
        m_readError = file.errorString();
        return;
    }
    m_bytes = file.readAll();
    m_encoding = IniTextCodec::detect(m_bytes);
    m_lines = splitLines(IniTextCodec::decode(m_bytes, m_encoding));
}

QList<IniFile::Line> IniFile::splitLines(const QString &text)
{
    QList<Line> lines;
    qsizetype start = 0;
    // A line ends at CR, LF or CRLF, and that ending is kept in eol so that text() rebuilds the
    // input exactly. "a\r\nb" gives line a with eol \r\n and line b with an empty eol.
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
            ++end;
        qsizetype next = end;
        if (next < text.size())
            next += (text.at(next) == u'\r' && text.mid(next + 1, 1) == u"\n") ? 2 : 1;
        Line line;
        line.text = text.mid(start, end - start);
        line.eol = text.mid(end, next - end);
        parse(line);
        lines.append(line);
        start = next;
    }
    return lines;
}

void IniFile::parse(Line &line)
{
    // Parsing works on the trimmed text, but the line's text keeps its spacing for writing back.
    const QString body = line.text.trimmed();
    line.kind = Kind::Other;
    const qsizetype close = body.lastIndexOf(u']');
    // A line that starts with [ and has a ] later on is a section header; its name is what lies
    // between the [ and the last ].
    if (body.startsWith(u'[') && close > 0) {
        line.kind = Kind::Section;
        line.name = body.mid(1, close - 1).trimmed();
        return;
    }
    const qsizetype equals = body.indexOf(u'=');
    // Comments, blank lines and lines that begin with = stay Other and are never matched.
    if (body.startsWith(u';') || equals == 0 || body.isEmpty())
        return;
    // A line with no = is Bare. Only setValue's search matches it, in order to overwrite it.
    if (equals < 0) {
        line.kind = Kind::Bare;
        line.name = body;
        return;
    }
    line.name = body.left(equals).trimmed();
    line.value = body.mid(equals + 1).trimmed();
    if (!line.name.isEmpty())
        line.kind = Kind::Key;
}

IniFile::Range IniFile::findSection(const QString &section, qsizetype from) const
{
    const QString name = section.trimmed();
    Range range;
    // The scan starts at from and stops at the first header after a match. A section named twice
    // is found at its first occurrence; a later copy is found by passing a later from.
    for (qsizetype i = from; i < m_lines.size(); ++i) {
        if (m_lines.at(i).kind != Kind::Section)
            continue;
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(m_lines.at(i).name, name))
            range.header = i;
    }
    // A matched section that is the last one runs to the end of the list.
    if (range.header >= 0)
        range.end = m_lines.size();
    return range;
}

qsizetype IniFile::findKey(const Range &range, const QString &key, bool orBare) const
{
    const QString name = key.trimmed();
    // A range with no header returns -1 at once, because the loop test checks the header before
    // reading any line.
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        const Line &line = m_lines.at(i);
        if ((line.kind == Kind::Key || (orBare && line.kind == Kind::Bare)) &&
            sameName(line.name, name))
            return i;
    }
    return -1;
}

QString IniFile::value(const QString &section, const QString &key,
                       const QString &defaultValue) const
{
    const qsizetype at = findKey(findSection(section), key);
    // The section's first matching key wins.
    return at < 0 ? defaultValue : unquoted(m_lines.at(at).value);
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findKey(findSection(section), key) >= 0;
}

bool IniFile::sameName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (foldAscii(a.at(i)) != foldAscii(b.at(i)))
            return false;
    }
    return true;
}

QStringList IniFile::keys(const QString &section) const
{
    const Range range = findSection(section);
    QStringList names;
    for (qsizetype i = range.header + 1; range.header >= 0 && i < range.end; ++i) {
        const Line &line = m_lines.at(i);
        // A key is listed only at its first occurrence, so a key duplicated in a section appears
        // once, spelled as on that first line.
        if (line.kind == Kind::Key && findKey(range, line.name) == i)
            names.append(line.name);
    }
    return names;
}

bool IniFile::isWritableKey(const QString &key)
{
    const QString name = key.trimmed();
    // A key may not start with ; or [, because parse() would read it back as a comment or a
    // section.
    return !name.isEmpty() && !breaksLine(name) && !name.contains(u'=') && !name.startsWith(u';') &&
           !name.startsWith(u'[');
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (breaksLine(section))
        refuse(m_path, QStringLiteral("节名"), section);
    if (!isWritableKey(key))
        refuse(m_path, QStringLiteral("键名"), key);
    if (breaksLine(value))
        refuse(m_path, QStringLiteral("键值"), value);

    Range range = findSection(section);
    // A missing section is appended at the end. The range then holds just that header and ends
    // after it.
    if (range.header < 0) {
        insertLine(m_lines.size(), u'[' + section.trimmed() + u']');
        range = {m_lines.size() - 1, m_lines.size()};
    }
    // Windows writes a key over a line that holds its name alone.
    const qsizetype at = findKey(range, key, true);
    if (at < 0) {
        // A new key goes after the section's last Key line, or right after the header, so the
        // section's trailing comments and blank lines stay below it.
        qsizetype after = range.header;
        for (qsizetype i = range.header + 1; i < range.end; ++i) {
            if (m_lines.at(i).kind == Kind::Key)
                after = i;
        }
        insertLine(after + 1, key.trimmed() + u'=' + value);
        return;
    }
    const Line &line = m_lines.at(at);
    // The comparison uses the trimmed value because parse() stores values trimmed. A Bare line is
    // always rewritten.
    if (line.kind == Kind::Key && line.value == value.trimmed())
        return; // reads back the same: leave the line as it is
    rewriteLine(at, value);
}

void IniFile::rewriteLine(qsizetype at, const QString &value)
{
    Line &line = m_lines[at];
    // The rewritten line loses any spacing or quotes it had; the value is written as given.
    line.text = line.name + u'=' + value;
    parse(line);
    // Lines of blanks right after a rewritten entry go with it, as in the files Windows writes.
    while (at + 1 < m_lines.size() && !m_lines.at(at + 1).text.isEmpty() &&
           m_lines.at(at + 1).text.trimmed().isEmpty())
        m_lines.remove(at + 1);
    m_changed = true;
}

void IniFile::insertLine(qsizetype at, const QString &text)
{
    // The line before a new last line needs an end of its own.
    if (at == m_lines.size() && at > 0 && m_lines.last().eol.isEmpty())
        m_lines.last().eol = newLineEnd();
    Line line;
    line.text = text;
    // A new line takes the first line ending found in the file, or CRLF when the file has none.
    line.eol = newLineEnd();
    parse(line);
    m_lines.insert(at, line);
    m_changed = true;
}

QString IniFile::newLineEnd() const
{
    for (const Line &line : m_lines) {
        if (!line.eol.isEmpty())
            return line.eol;
    }
    return QStringLiteral("\r\n");
}

void IniFile::eraseSection(const QString &section)
{
    // After a match is removed, the search resumes at the same index, now the first line after the
    // removed block, so every copy of a duplicated section is removed.
    for (Range range = findSection(section); range.header >= 0;
         range = findSection(section, range.header)) {
        m_lines.remove(range.header, range.end - range.header);
        m_changed = true;
    }
}

QString IniFile::text() const
{
    QString text;
    for (const Line &line : m_lines)
        text += line.text + line.eol;
    return text;
}

void IniFile::save()
{
    if (!m_changed)
        return;
    // Never replace a file we could not read with what little we know of it.
    if (!m_readError.isEmpty())
        throw AppError(QStringLiteral("无法读取配置文件“%1”：%2").arg(m_path, m_readError));
    const QString content = text();
    QByteArray bytes = IniTextCodec::encode(content, m_encoding);
    // The file must read back as written. Code page 936 lacks many characters (an emoji turns
    // into "?"), and without a BOM the encoding is guessed on reading: code page 936 text can
    // happen to be valid UTF-8 once the bytes that were not are gone. Such a file becomes UTF-16
    // with a BOM, which Windows reads too.
    if (IniTextCodec::decode(bytes, IniTextCodec::detect(bytes)) != content) {
        m_encoding = IniTextCodec::newFileEncoding;
        bytes = IniTextCodec::encode(content, m_encoding);
    }
    // When the bytes equal what was read, nothing is written; a setValue that restores the
    // original text leaves the file untouched.
    if (m_exists && bytes == m_bytes) {
        m_changed = false;
        return;
    }
    QSaveFile file(m_path);
    // QSaveFile::commit() misses a failed write of its buffer (a full disk) and would put an
    // empty file in place of the old one: flush first and look.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError || !file.commit()) {
        throw StoreFault::fromFileWrite(
            m_path, file.errorString(),
            QStringLiteral("无法写入配置文件“%1”：%2")
                .arg(QFileInfo(m_path).absoluteFilePath(), file.errorString()));
    }
    // Keeping the written bytes lets a later save with no net change skip the write.
    m_bytes = bytes;
    m_exists = true;
    m_changed = false;
}
