/*
 * Connects line edits and combo boxes to text routines: each helper reads the widget, calls the
 * routine and writes the result back. A missing widget makes a helper do nothing or return false
 * or 0. The width used for padding is the edit's maxLength(), while the limit for typing
 * preferably sits in a validator that counts characters.
 */
#include "edithelpers.h"

#include "dbcontrols.h"
#include "link_masterdata.h"
#include "mycommon.h"
#include "numberrules.h"
#include "recordset.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Qt's default maxLength() means the edit has no width of its own.
constexpr int no_width = 32767;

int mask_width(const QLineEdit* edit)
{
    // A width of 0 stands for none: a maxLength() of 10 gives 10, the default 32767 gives 0.
    return edit->maxLength() >= no_width ? 0 : edit->maxLength();
}

}  // namespace

void set_mask_number(QLineEdit* edit, int decimals, const Decimal& value)
{
    if (edit)
        edit->setText(mask_number_text(value, decimals, mask_width(edit)));
}

void pad_mask_edit_text(QLineEdit* edit)
{
    if (edit)
        edit->setText(padded_mask_text(edit->text(), mask_width(edit)));
}

bool check_edit_format_rule(const QString& type, QLineEdit* edit)
{
    if (!edit)
        return false;
    const QString text = format_rule_text(edit->text());
    // The normalised text is written back before the check, so the edit shows it even when the
    // check fails.
    edit->setText(text);
    return check_format_rule(type, text);
}

void code_to_name_from_cache(QLineEdit* code, QLineEdit* name, const QString& cache_name, const QString& name_field,
                             const QString& code_field, RecordSet* source)
{
    if (!code || !name)
        return;
    // Both texts are looked up before either edit is written, and both edits are needed: with one
    // missing, neither changes.
    const CodeAndName found = code_to_name_from_cache(code->text(), cache_name, name_field, code_field, source);
    code->setText(found.code);
    name->setText(found.name);
}

void fill_combo(Tlink_masterdata& binder, QComboBox* combo, int type, const QString& field, RecordSet*& source)
{
    if (!combo)
        return;
    combo->clear();
    combo->addItems(binder.combo_items(type, field, source));
}

bool fill_combo_from_table(QComboBox* combo, RecordSet* data_set, bool local, const QString& field,
                           const QString& table)
{
    if (!combo)
        return false;
    // The texts are fetched before the combo is cleared, which keeps the old items on failure. An
    // empty list is still a success and empties the combo.
    const std::optional<QStringList> items = table_field_texts(combo->window(), data_set, local, field, table);
    if (!items)
        return false;
    combo->clear();
    combo->addItems(*items);
    return true;
}

int column_width(const RecordSet* list, const QString& column)
{
    // A null list and an unknown column both end as -1 and so as width 0; a negative field size is
    // raised to 0 as well.
    const int index = list ? list->field_index(column) : -1;
    return index >= 0 ? qMax(0, list->fields().at(index).size) : 0;
}

void limit_to_column(QLineEdit* edit, const RecordSet* list, const QString& column)
{
    // Calling this again changes the limit of the validator already in place. A column without a
    // width returns early, so a limit set before stays in force.
    const int width = column_width(list, column);
    if (!edit || width <= 0)
        return;
    // maxLength counts UTF-16 units: it would cut a stored value with a
    // character outside the basic plane when the value is shown.
    if (auto* limit = qobject_cast<CharLimitValidator*>(const_cast<QValidator*>(edit->validator())))
        limit->set_limit(width);
    else if (!edit->validator())
        edit->setValidator(new CharLimitValidator(width, edit));
    else
        edit->setMaxLength(width);
}

int text_limit(const QLineEdit* edit)
{
    if (!edit)
        return 0;
    // A validator whose limit is not above 0 does not count, and the edit's maxLength() decides
    // instead.
    if (const auto* limit = qobject_cast<const CharLimitValidator*>(edit->validator()); limit && limit->limit() > 0)
        return limit->limit();
    return mask_width(edit);
}
