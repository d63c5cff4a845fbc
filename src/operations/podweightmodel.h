#pragma once

// The scan buffer keeps its weights (n2, scale_weig) in hundredths so that
// sums stay exact; the scan windows show them in kilograms, two decimals.

#include "decimal.h"
#include "recordset.h"
#include "recordsetmodel.h"

#include <QColor>

#include <functional>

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

// A scan list corrected in place: the columns `editable` names may be
// edited, pieces whole and at least 1, weights typed in kilograms and kept
// in hundredths (within `weight_ok` when given), other texts trimmed; each
// change goes to the buffer at once. Rows with an amount to collect (dest)
// or to collect on delivery (bagno) stand out in `amount_colour`.
class PodEditModel : public PodWeightModel {
public:
    PodEditModel(QObject* parent, std::function<QStringList()> editable, const QColor& amount_colour,
                 std::function<bool(const Decimal&)> weight_ok = {});

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    const std::function<QStringList()> editable_;
    const QColor amount_colour_;
    const std::function<bool(const Decimal&)> weight_ok_;
};
