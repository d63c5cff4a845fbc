/*
 * Looks up a text among a combo box's items by a linear search that stops at the first hit, then
 * adjusts the selection, the text or the focus. Three of the functions ignore case, while
 * check_dbcombo_in_list wants the exact spelling. A null combo box gives false or is ignored.
 */
#include "combohelpers.h"

#include "dbcontrols.h"

#include <QComboBox>
#include <QLineEdit>

bool match_combo_item(QComboBox* combo)
{
    if (!combo)
        return false;
    const QString text = combo->currentText().trimmed().toUpper();
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (item.trimmed().toUpper() != text)
            continue;
        combo->setCurrentIndex(i);
        if (combo->isEditable() && combo->currentText() != item)
            combo->setEditText(item);
        return true;
    }
    return false;
}

bool match_dbcombo_item(DbComboBox* combo)
{
    if (!combo)
        return false;
    const QString text = combo->currentText().trimmed().toUpper();
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        // Only the typed text was trimmed, so an item stored with outer blanks cannot match here.
        if (item.toUpper() != text)
            continue;
        // A text that already equals the item is not written to the field again.
        if (combo->currentText() != item)
            combo->set_value_text(item);
        return true;
    }
    return false;
}

void select_combo_item(QComboBox* combo, const QString& text)
{
    if (!combo)
        return;
    const QString wanted = text.trimmed().toUpper();
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).trimmed().toUpper() == wanted) {
            combo->setCurrentIndex(i);
            return;
        }
}

void check_dbcombo_in_list(DbComboBox* combo)
{
    if (!combo)
        return;
    const QString text = combo->currentText().trimmed();
    if (text != combo->currentText())
        combo->set_value_text(text);
    // Case counts here: "abc" does not pass for the item "ABC", and the box takes the focus.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return;
    combo->setFocus();
    if (combo->lineEdit())
        combo->lineEdit()->selectAll();
}
