#pragma once

#include "store/initextcodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file under the rules of the Windows profile functions: the cell and layout files come
// from Windows machines and must keep working there. Writes collect in memory and save() puts
// them on disk in one atomic step, so a reader sees either the old file or the new one.
// Everything the writes do not touch (other sections, comments, odd lines, line ends) is kept.
class IniFile
{
public:
    // A missing or unreadable file reads as empty; an unreadable one is never overwritten.
    explicit IniFile(const QString &path);

    bool exists() const { return m_exists; }
    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = {}) const;
    bool contains(const QString &section, const QString &key) const;
    QStringList keys(const QString &section) const; // file order, first of duplicates only

    // Throw AppError for names or values that would not read back as written.
    void setValue(const QString &section, const QString &key, const QString &value);
    void eraseSection(const QString &section); // every section of that name, with its lines
    void save();                               // throws AppError when the file cannot be written

    // A key survives a write and a read only when it is not empty, holds no '=' and no line
    // break or NUL, and does not start like a comment or a section line.
    static bool isWritableKey(const QString &key);
    // Windows compares profile names ignoring the case of ASCII letters only.
    static bool sameName(const QString &a, const QString &b);

private:
    enum class Kind
    {
        Other,
        Section,
        Key,
        Bare // a name alone, no '=': not a key when read, but a write of that name fills it in
    };
    struct Line
    {
        QString text;
        QString eol;
        Kind kind = Kind::Other;
        QString name; // section or key name, blanks dropped
        QString value;
    };
    struct Range
    {
        qsizetype header = -1; // index of the section line, -1 when there is none
        qsizetype end = -1;    // one past the section's last line
    };

    void load();
    static QList<Line> splitLines(const QString &text);
    static void parse(Line &line);
    Range findSection(const QString &section, qsizetype from = 0) const;
    qsizetype findKey(const Range &range, const QString &key, bool orBare = false) const;
    void rewriteLine(qsizetype at, const QString &value);
    void insertLine(qsizetype at, const QString &text);
    QString newLineEnd() const;
    QString text() const;

    QString m_path;
    bool m_exists = false;
    bool m_changed = false;
    QString m_readError;
    QByteArray m_bytes; // as read or last saved
    IniTextCodec::Encoding m_encoding = IniTextCodec::newFileEncoding;
    QList<Line> m_lines;
};
