#include "accounts/rownumberheader.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QScrollBar>
#include <QTableView>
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
    void removeAt(int row) { remove(row, row); }
    void insert(int first, int last)
    {
        beginInsertRows({}, first, last);
        m_rows += last - first + 1;
        endInsertRows();
    }
    void remove(int first, int last)
    {
        beginRemoveRows({}, first, last);
        m_rows -= last - first + 1;
        endRemoveRows();
    }
    void reset(int rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

private:
    int m_rows;
};
const int RowHeight = 21;

// A table set up as the account grid is, with our row header or with Qt's own.
std::unique_ptr<QTableView> table(CountingModel *model, bool ours)
{
    auto view = std::make_unique<QTableView>();
    if (ours)
        view->setVerticalHeader(new RowNumberHeader(view.get()));
    QHeaderView *rows = view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(RowHeight);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->resize(240, 10 * RowHeight);
    view->setModel(model);
    view->setCurrentIndex(model->index(0, 0)); // as the grid always has one
    view->show();
    return view;
}

// "remove F L", "insert F L", "reset N", and on both tables alike "hide R", "size R S",
// "move FROM TO".
void apply(const QString &change, CountingModel &model, const QList<QTableView *> &views)
{
    const QStringList words = change.split(' ');
    const int a = words.value(1).toInt();
    const int b = words.value(2).toInt();
    if (words[0] == "remove")
        model.remove(a, b);
    else if (words[0] == "insert")
        model.insert(a, b);
    else if (words[0] == "reset")
        model.reset(a);
    for (QTableView *view : views) {
        if (words[0] == "hide")
            view->verticalHeader()->hideSection(a);
        else if (words[0] == "size")
            view->verticalHeader()->resizeSection(a, b);
        else if (words[0] == "move")
            view->verticalHeader()->moveSection(a, b);
    }
}

// Sections, rows and scrolling as the other table has them.
void compareTables(QTableView &ours, QTableView &other)
{
    QApplication::processEvents(); // the views lay themselves out late
    const QHeaderView *a = ours.verticalHeader();
    const QHeaderView *b = other.verticalHeader();
    QCOMPARE(a->count(), b->count());
    QCOMPARE(a->length(), b->length());
    QCOMPARE(a->hiddenSectionCount(), b->hiddenSectionCount());
    for (int row = 0; row < a->count(); ++row) {
        QCOMPARE(a->visualIndex(row), b->visualIndex(row));
        QCOMPARE(a->sectionPosition(row), b->sectionPosition(row));
        QCOMPARE(a->sectionSize(row), b->sectionSize(row));
        QCOMPARE(ours.rowViewportPosition(row), other.rowViewportPosition(row));
    }
    QCOMPARE(ours.verticalScrollBar()->maximum(), other.verticalScrollBar()->maximum());
    QCOMPARE(a->sizeHint(), b->sizeHint());
}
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

    // Rows going and coming leave our header, and the table beside it, as Qt's own header
    // leaves them, and as a table opened afresh when no row has a size or place of its own.
    void changes_leaveSectionsAsQt_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("alike"); // no row hidden, resized or moved
        QTest::newRow("first, middle, last")
            << 30 << QStringList{"remove 0 0", "remove 12 12", "remove 27 27"} << true;
        QTest::newRow("several at once") << 30 << QStringList{"remove 5 9", "remove 0 3"} << true;
        QTest::newRow("the only row") << 1 << QStringList{"remove 0 0", "insert 0 0"} << true;
        QTest::newRow("all rows") << 12 << QStringList{"remove 0 11", "insert 0 4"} << true;
        QTest::newRow("inserted, then removed")
            << 20 << QStringList{"insert 3 4", "remove 20 21", "insert 22 22", "remove 4 6"}
            << true;
        QTest::newRow("reset") << 30 << QStringList{"remove 3 3", "reset 25", "remove 24 24"}
                               << true;
        QTest::newRow("a hidden row")
            << 30
            << QStringList{"hide 20", "remove 4 4", "remove 25 28", "insert 2 2", "remove 0 0"}
            << false;
        QTest::newRow("a resized row")
            << 30 << QStringList{"size 15 40", "remove 2 2", "remove 20 20", "insert 0 1"} << false;
        QTest::newRow("resized back, still its own")
            << 30 << QStringList{"size 15 40", "size 15 21", "remove 2 2", "size 3 9"} << false;
        QTest::newRow("a moved row")
            << 30 << QStringList{"move 2 17", "remove 5 5", "remove 0 1"} << false;
    }
    void changes_leaveSectionsAsQt()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, changes);
        QFETCH(bool, alike);
        CountingModel model(rows);
        auto ours = table(&model, true);
        auto qts = table(&model, false);
        for (const QString &change : changes) {
            apply(change, model, {ours.get(), qts.get()});
            compareTables(*ours, *qts);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable("after " + change));
        }
        if (alike) {
            auto fresh = table(&model, true);
            compareTables(*ours, *fresh);
        }
    }

    // After rows went, the current row's number is marked, a click on a number selects its
    // row and scrolling to the end shows the last row.
    void afterRemoval_headerWorksAsQts()
    {
        CountingModel model(40);
        auto ours = table(&model, true);
        auto qts = table(&model, false);
        model.remove(0, 0);
        model.remove(17, 19);
        model.remove(35, 35);
        for (QTableView *view : {ours.get(), qts.get()})
            view->setCurrentIndex(model.index(6, 0));
        QApplication::processEvents();
        QCOMPARE(ours->verticalHeader()->grab().toImage(), qts->verticalHeader()->grab().toImage());

        QHeaderView *numbers = ours->verticalHeader();
        const QPoint onFour(numbers->width() / 2,
                            numbers->sectionViewportPosition(4) + RowHeight / 2);
        QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, onFour);
        QCOMPARE(ours->currentIndex().row(), 4);
        QVERIFY(ours->selectionModel()->isRowSelected(4, {}));

        ours->scrollToBottom();
        QApplication::processEvents();
        const QRect last = ours->visualRect(model.index(model.rowCount() - 1, 0));
        QVERIFY(!last.isEmpty());
        QVERIFY(ours->viewport()->rect().contains(last));
    }
};

QTEST_MAIN(TestRowNumberHeader)
#include "tst_rownumberheader.moc"
