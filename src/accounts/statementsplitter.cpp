/*
 * A vertical splitter whose pane sizes are read from and written to the bank's layout file under
 * its object name. Panes may be dragged shut, and showLower opens a nearly shut lower pane to a
 * two-to-one split.
 */
#include "accounts/statementsplitter.h"

#include "store/gridlayoutfile.h"

namespace {
const QString SizesKey = QStringLiteral("StatementSplitter");
constexpr int ShutBelow = 40; // a lower pane this low shows no line
} // namespace

StatementSplitter::StatementSplitter(QWidget *parent) : QSplitter(Qt::Vertical, parent)
{
    setObjectName(SizesKey);
    setChildrenCollapsible(true);
    setHandleWidth(5);
}

void StatementSplitter::restore(const QString &layoutPath)
{
    if (layoutPath.isEmpty())
        return;
    const QList<int> kept = GridLayoutFile::sizes(layoutPath, SizesKey);
    // A kept list whose length differs from the pane count is ignored, and the current sizes stay.
    if (kept.size() == count())
        setSizes(kept);
}

void StatementSplitter::save(const QString &layoutPath) const
{
    GridLayoutFile::saveSizes(layoutPath, SizesKey, sizes());
}

void StatementSplitter::showLower()
{
    QList<int> now = sizes();
    if (now.size() != 2 || now.at(1) >= ShutBelow)
        return;
    const int total = now.at(0) + now.at(1);
    // Acts only with two panes and a lower pane under 40 pixels. For example, 600 and 10 make 610,
    // so the split becomes 407 above and 203 below.
    setSizes({total - total / 3, total / 3});
}
