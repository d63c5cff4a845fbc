/*
 * Lets a scan list be corrected cell by cell: the typed text is checked, turned into its stored
 * form and posted to the local buffer before the edit counts as done. The editable columns are
 * asked for anew on each call, and setData() goes through flags() too, so a change made from code
 * meets the same rule as one typed in the grid.
 */
#include "podweightmodel.h"

#include "localpod.h"
#include "seam.h"

PodEditModel::PodEditModel(QObject* parent, std::function<QStringList()> editable, const QColor& amount_colour,
                           std::function<bool(const Decimal&)> weight_ok)
    : PodWeightModel(parent), editable_(std::move(editable)), amount_colour_(amount_colour),
      weight_ok_(std::move(weight_ok))
{
}

QVariant PodEditModel::data(const QModelIndex& index, int role) const
{
    // The column plays no part in this test, so the colour covers the whole row; a value of blanks
    // counts as no amount.
    if (role == Qt::BackgroundRole && index.isValid() && record_set()
        && (!record_set()->value(index.row(), QStringLiteral("dest")).toString().trimmed().isEmpty()
            || !record_set()->value(index.row(), QStringLiteral("bagno")).toString().trimmed().isEmpty()))
        return amount_colour_;
    return PodWeightModel::data(index, role);
}

Qt::ItemFlags PodEditModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = PodWeightModel::flags(index);
    // The field name is lowered but the list is not, so editable_ has to return lower-case names.
    if (index.isValid() && editable_().contains(column_field(index.column()).toLower()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool PodEditModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    RecordSet* list = record_set();
    if (role != Qt::EditRole || !list || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString field = column_field(index.column()).toLower();
    QVariant stored = value.toString().trimmed();
    if (field == QLatin1String("pcs")) {
        bool ok = false;
        const int pcs = value.toString().trimmed().toInt(&ok);
        if (!ok || pcs < 1)
            return false;
        stored = pcs;
    } else if (is_weight(field)) {
        const std::optional<Decimal> w = Decimal::parse(value.toString().trimmed());
        if (!w || w->sign() < 0 || (weight_ok_ && !weight_ok_(*w)))
            return false;
        // 1.5 typed is stored as 150, which the display turns back into 1.50. weight_ok_ has
        // judged the value before this rounding.
        stored = w->rounded(2).units();
    }
    if (!list->set_current(index.row()) || !list->edit())
        return false;
    DbError error;
    // Cancelling drops the half-made edit, so the row doesn't stay in edit state after a refusal.
    // The message appears only when the database gave a text.
    if (!list->set_field(field, stored) || !post_local_pod(list, &error)) {
        list->cancel();
        if (!error.text.isEmpty())
            show_db_failure(QObject::parent(), {}, error.text);
        return false;
    }
    return true;
}
