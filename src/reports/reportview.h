#pragma once

#include "reports/reporttable.h"

#include <functional>

class QTableView;

// What a grid shows, for a report: the view's model with its visible columns in the order on
// screen, titled as their headings.
class ReportView
{
public:
    using KindOf = std::function<FieldKind(int section)>;
    static ReportTable table(const QTableView *view, const KindOf &kindOf);
};
