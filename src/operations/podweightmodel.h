#pragma once

// The scan buffer keeps its weights (n2, scale_weig) in hundredths so that
// sums stay exact; the scan windows show them in kilograms, two decimals.

#include "decimal.h"
#include "recordset.h"
#include "recordsetmodel.h"

class PodWeightModel : public RecordSetModel {
public:
    using RecordSetModel::RecordSetModel;

    static bool is_weight(const QString& field)
    {
        return field.compare(QLatin1String("n2"), Qt::CaseInsensitive) == 0
               || field.compare(QLatin1String("scale_weig"), Qt::CaseInsensitive) == 0;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.isValid() && record_set()
            && is_weight(column_field(index.column()))) {
            const QVariant v = record_set()->value(index.row(), column_field(index.column()));
            if (v.isNull())
                return QVariant();
            return Decimal(v.toLongLong(), 2).to_string(2);
        }
        return RecordSetModel::data(index, role);
    }
};
