#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// What the reader process says about one Access table.
struct AccessColumn
{
    QString name;
    quint8 type = 0; // AccessWire::ColumnType
    quint8 flags = 0;
    quint16 size = 0;
    quint8 precision = 0;
    quint8 scale = 0;
};

struct AccessIndex
{
    quint8 kind = 0; // AccessWire::IndexKind
    QString name;
    QList<int> columns; // numbers into the table's columns
    QList<bool> descending;
};

// One frame, decoded.
struct WireMessage
{
    enum class Kind
    {
        Hello,
        Query,
        Table,
        Index,
        Row,
        TableEnd,
        Done,
        Failure
    };
    Kind kind = Kind::Hello;
    QString name; // query, table, index or failure text
    quint32 declaredRows = 0;
    quint64 sentRows = 0;
    QList<AccessColumn> columns;
    AccessIndex index;
    // Null QVariant, qint64, double, QString, QByteArray or bool, one per column.
    QVariantList values;
};
