#pragma once

#include <QHash>
#include <QHeaderView>
#include <QSize>
#include <QString>

// The record-number column beside a grid. Qt sizes it by measuring the labels of its first and
// last hundred rows each time a row comes or goes; in a long list nearly all of those labels are
// the ones measured the time before, so their sizes are kept by text.
//
// Qt also walks every row's section each time a row goes, to renumber hidden ones. While no row
// is hidden, moved or resized the sections are all alike, so a removal only needs the count
// cut from the end; other removals are left to Qt.
class RowNumberHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit RowNumberHeader(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    static constexpr int KeptSizes = 1000; // four times what one sizing measures

    void setupSizeWatch();
    void removeSections(const QModelIndex &parent, int first, int last);
    bool cutFromEnd(const QModelIndex &parent, int first, int last);
    bool sectionsAlike(const QModelIndex &parent, int first) const;

    mutable QHash<QString, QSize> m_sizes;
    QMetaObject::Connection m_rowsRemoved;
    bool m_resized = false; // a section got a size of its own since the header was last empty
};
