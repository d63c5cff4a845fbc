#include "lookuplaunch.h"

#include "lookupreturn.h"
#include "qbuttonedit.h"
#include "search_basicdlg.h"
#include "seam.h"

#include <QLineEdit>

namespace {

// Clears the shared choice, runs the lookup with caller code 0 and answers
// whether it left a code behind.
bool pick(int list_kind, QWidget* owner)
{
    chosen_code.clear();
    chosen_name.clear();
    open_lookup(list_kind, 0, owner);
    return !chosen_code.isEmpty();
}

}  // namespace

bool open_lookup(int list_kind, int caller_code, QWidget* owner)
{
    auto* dialog = new Tsearch_basicdialog(list_kind, caller_code, owner);
    search_basicdialog = dialog;
    seam::run_dialog(dialog);
    const bool chosen = dialog->chosen;
    dialog->deleteLater();
    return chosen;
}

bool pick_into_button_edit(TButtonEdit* edit, int list_kind)
{
    if (!pick(list_kind, edit ? edit->window() : nullptr))
        return false;
    if (edit) {
        edit->setText(chosen_name);
        edit->strcurrstano = chosen_code;
        edit->strcurrstation = chosen_name;
    }
    return true;
}

bool pick_into_edit(QLineEdit* edit, QString& code, QString& name, int list_kind)
{
    if (!pick(list_kind, edit ? edit->window() : nullptr))
        return false;
    if (edit)
        edit->setText(chosen_name);
    code = chosen_code;
    name = chosen_name;
    return true;
}

bool pick_code_name(QString& code, QString& name, int list_kind)
{
    if (!pick(list_kind, nullptr))
        return false;
    code = chosen_code;
    name = chosen_name;
    return true;
}

bool pick_into_controls(QWidget* code_control, QWidget* name_control, int list_kind)
{
    if (!pick(list_kind, code_control ? code_control->window() : nullptr))
        return false;
    lookup_return::set_control_text(code_control, chosen_code);
    lookup_return::set_control_text(name_control, chosen_name);
    return true;
}
