#include "accounts/rownumberheader.h"

#include <QAbstractTableModel>
#include <QTest>

namespace {
// Rows that only count, as the account list's are to its row header.
class CountingModel : public QAbstractTableModel
{
public:
    explicit CountingModel(int rows) : m_rows(rows) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 1;
    }
    QVariant data(const QModelIndex &, int) const override { return {}; }
    QVariant headerData(int section, Qt::Orientation, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    }
    void insertAt(int row)
    {
        beginInsertRows({}, row, row);
        ++m_rows;
        endInsertRows();
    }
    void removeAt(int row)
    {
        beginRemoveRows({}, row, row);
        --m_rows;
        endRemoveRows();
    }

private:
    int m_rows;
};
} // namespace

class TestRowNumberHeader : public QObject
{
    Q_OBJECT

private slots:
    // The kept sizes must give the width Qt would measure, as the labels' digits come and go.
    void sizeHint_matchesMeasuredHeader_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("changes"); // +n inserts at row n, -n-1 removes row n
        QTest::newRow("empty, first row") << 0 << QList<int>{+0};
        QTest::newRow("one digit to two") << 9 << QList<int>{+9, +3};
        QTest::newRow("two digits to one") << 10 << QList<int>{-9 - 1, -0 - 1};
        QTest::newRow("long list, end") << 99999 << QList<int>{+99999, -100000 - 1, +99999};
        QTest::newRow("long list, start") << 1000 << QList<int>{+0, -0 - 1, -0 - 1};
    }
    void sizeHint_matchesMeasuredHeader()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, changes);
        CountingModel model(rows);
        RowNumberHeader kept;
        QHeaderView measured(Qt::Vertical);
        kept.setModel(&model);
        measured.setModel(&model);
        QCOMPARE(kept.sizeHint(), measured.sizeHint());
        for (int change : changes) {
            if (change >= 0)
                model.insertAt(change);
            else
                model.removeAt(-change - 1);
            QCOMPARE(kept.sizeHint(), measured.sizeHint());
        }
        QFont larger = kept.font();
        larger.setPointSize(larger.pointSize() + 8);
        kept.setFont(larger);
        measured.setFont(larger);
        QCOMPARE(kept.sizeHint(), measured.sizeHint());
        QVERIFY(kept.sectionsClickable()); // a number still selects its row
    }
};

QTEST_MAIN(TestRowNumberHeader)
#include "tst_rownumberheader.moc"
