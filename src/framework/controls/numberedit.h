#pragma once

// The number edit of the forms: the field-bound number edit (right-aligned,
// Decimal values, a fixed number of decimals; an unbound one is a plain
// number edit), 140 pixels wide, painted in the focus colour while it holds
// the focus.
//
// entered() and exited(): as in TEdit_new.

#include "dbcontrols.h"
#include "decimal.h"
#include "fieldfocus.h"
#include "recordset.h"

#include <optional>

class tnumberEdit : public FieldFocus<DbNumberEdit, tnumberEdit, FocusPaint::colour> {
    Q_OBJECT
public:
    static constexpr int default_width = 140;

    explicit tnumberEdit(QWidget* parent = nullptr);

    // The number shown; nullopt while the edit is empty or holds no number
    // yet ("-", ".").
    std::optional<Decimal> value() const;
    // Shows the value at the edit's decimals; nullopt empties the edit. For
    // an unbound edit: a bound one shows its field.
    void set_value(const std::optional<Decimal>& value);

    QSize sizeHint() const override;

signals:
    void entered();
    void exited();
};
