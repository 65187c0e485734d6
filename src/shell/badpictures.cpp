/*
 * Collects the entries of one load whose pictures failed, keeps only the first reason with a full
 * stop added, and reports every entry, each in quotation marks, in a single error message.
 */
#include "shell/badpictures.h"

#include "widgets/messages.h"

void BadPictures::add(const QString &entry, const QString &reason)
{
    m_entries << entry;
    if (m_reason.isEmpty())
        m_reason = reason + QLatin1Char('.');
}

void BadPictures::report(QWidget *owner) const
{
    if (m_entries.isEmpty())
        return;
    QStringList quoted;
    for (const QString &entry : m_entries)
        quoted << QStringLiteral("“%1”").arg(entry);
    Messages::showError(owner,
                        QStringLiteral("栏目 %1 的图片已损坏，没有显示，改用栏目名称代替；"
                                       "栏目照常可以打开。")
                            .arg(quoted.join(QStringLiteral("、"))),
                        m_reason);
}
