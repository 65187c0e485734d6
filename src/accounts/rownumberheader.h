#pragma once

#include <QHash>
#include <QHeaderView>
#include <QSize>
#include <QString>

// The record-number column beside a grid. Qt sizes it by measuring the labels of its first and
// last hundred rows each time a row comes or goes; in a long list nearly all of those labels are
// the ones measured the time before, so their sizes are kept by text.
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

    mutable QHash<QString, QSize> m_sizes;
};
