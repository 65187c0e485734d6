#pragma once

#include <QList>
#include <QObject>

class QTableView;
class QWidget;

// Keeps a table's columns exactly as wide as its viewport, as a grid with auto-fitted column
// widths does: the columns are stretched or shrunk together, except the one last given a width
// (by setWidth() or by the user dragging it), which keeps its width while the others make room.
// When the columns cannot all fit at their minimum width, each takes the width of its contents
// and the table scrolls sideways.
class ColumnFitter : public QObject
{
    Q_OBJECT

public:
    explicit ColumnFitter(QTableView *view);

    // Widths in proportion to the columns' contents, then fitted; no column is kept.
    void fitToContents();
    void setWidth(int column, int width);
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sectionResized(int column);
    void squeeze(const QList<int> &others, int othersWidth, int room);
    void spread(const QList<int> &others);

    QTableView *m_view;
    // Kept apart: the viewport's last events arrive while the view is half destroyed, when
    // asking the view for its viewport is no longer valid.
    QWidget *m_viewport;
    int m_kept = -1; // the column that keeps its width
    bool m_fitting = false;
};
