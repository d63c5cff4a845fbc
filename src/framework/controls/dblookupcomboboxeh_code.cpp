/*
 * Looks the typed text up among the codes and names of the list, then picks the row or refuses the
 * text. Leaving the box and pressing Enter both go through check(), which emits exited() itself;
 * field_exited() therefore does not call the base.
 */
#include "dblookupcomboboxeh_code.h"

#include "listonly.h"
#include "recordset.h"
#include "seam.h"

#include <QKeyEvent>

tdblookupcomboboxeh_code::tdblookupcomboboxeh_code(QWidget* parent) : TDBLookupComboboxEh(parent)
{
    set_key_field(QStringLiteral("code"));
    set_list_field(QStringLiteral("name"));
}

void tdblookupcomboboxeh_code::field_entered()
{
    // Emptied before the base emits entered(), so the handler sees no match from an earlier visit.
    matched_code.clear();
    matched_name.clear();
    TDBLookupComboboxEh::field_entered();
}

void tdblookupcomboboxeh_code::field_exited()
{
    check();
}

void tdblookupcomboboxeh_code::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
        showPopup();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        check();
    TDBLookupComboboxEh::keyPressEvent(event);
}

void tdblookupcomboboxeh_code::check()
{
    const QString text = currentText().trimmed();
    if (text != currentText())
        setEditText(text);
    if (text.isEmpty()) {
        matched_code.clear();
        matched_name.clear();
        return;
    }
    int match = -1;
    if (has_list()) {
        // Rows are tried in order, code before name within each, so a name in row 0 beats an equal
        // code in row 3.
        for (int row = 0; row < list_source()->record_count() && match < 0; ++row) {
            if (row_text(row, QStringLiteral("code")).compare(text, Qt::CaseInsensitive) == 0
                || row_text(row, QStringLiteral("name")).compare(text, Qt::CaseInsensitive) == 0)
                match = row;
        }
    }
    if (match >= 0) {
        pick_row(match);
        matched_code = row_text(match, QStringLiteral("code"));
        matched_name = row_text(match, QStringLiteral("name"));
    } else {
        matched_code.clear();
        matched_name.clear();
        // Keeps the typed text, so the user can correct it once the focus is back.
        clear_key();
        if (not_found_label != QStringLiteral("1"))
            seam::show_plain(window(), not_found_label + QStringLiteral("不存在！"));
        take_focus_back(this);
    }
    emit exited();
}
