#pragma once

// Small builders of rows for tests of record sets, grids and helpers (the
// test links the core library, which holds RowSet and Decimal).

#include "decimal.h"
#include "rowset.h"

#include <QList>
#include <QString>
#include <QVariant>

inline FieldDef field(const QString& name, FieldKind kind, int size = -1, int scale = -1)
{
    FieldDef f;
    f.name = name;
    f.kind = kind;
    f.size = size;
    f.scale = scale;
    return f;
}

// A Decimal in a QVariant, from its text.
inline QVariant dec(const char* text)
{
    return Decimal::parse(QString::fromLatin1(text))->to_variant();
}

inline RowSet rows_of(const QList<FieldDef>& fields, const QList<QVariantList>& rows)
{
    RowSet set;
    set.set_fields(fields);
    for (const QVariantList& row : rows)
        set.append_row(row);
    return set;
}
