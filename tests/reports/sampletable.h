#pragma once

#include "reports/reporttable.h"

#include <QStandardItemModel>

// A model holding values as the store gives them (ISO date-times, 0/1, doubles, text), with the
// columns a grid would show.
inline QStandardItemModel *sampleModel(const QList<QVariantList> &rows, int columns,
                                       QObject *parent)
{
    auto *model = new QStandardItemModel(int(rows.size()), columns, parent);
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < columns; ++column)
            model->setData(model->index(row, column), rows.at(row).value(column));
    }
    return model;
}
