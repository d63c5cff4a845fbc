/*
 * Runs the code/name lookup modally and passes the chosen row's code and name to the calling form.
 * Everything goes through run_lookup(); the pick routines use caller code 0, so the dialog keeps
 * the choice and pick() returns it by value. An empty code means nothing was chosen, and that test
 * comes before any write to the caller's controls or variables. open_lookup() passes its own
 * caller code instead, and the dialog delivers the row itself before it closes.
 */
#include "lookuplaunch.h"

#include "lookupreturn.h"
#include "qbuttonedit.h"
#include "search_basicdlg.h"
#include "seam.h"

#include <QLineEdit>

namespace {

// Runs the lookup modally, as the program's current lookup dialog, and
// releases it; the choice it kept for caller code 0 goes to `choice`.
bool run_lookup(int list_kind, int caller_code, QWidget* owner, lookup_return::Choice* choice)
{
    auto* dialog = new Tsearch_basicdialog(list_kind, caller_code, owner);
    search_basicdialog = dialog;
    seam::run_dialog(dialog);
    const bool chosen = dialog->chosen;
    if (choice)
        *choice = dialog->choice();
    // The flag and the choice are copied out first, because the dialog is destroyed once control
    // returns to the event loop.
    dialog->deleteLater();
    return chosen;
}

// The lookup with caller code 0: the choice it left, empty when none.
lookup_return::Choice pick(int list_kind, QWidget* owner)
{
    lookup_return::Choice choice;
    run_lookup(list_kind, 0, owner, &choice);
    return choice;
}

}  // namespace

bool open_lookup(int list_kind, int caller_code, QWidget* owner)
{
    return run_lookup(list_kind, caller_code, owner, nullptr);
}

bool pick_into_button_edit(TButtonEdit* edit, int list_kind)
{
    const lookup_return::Choice choice = pick(list_kind, edit ? edit->window() : nullptr);
    // The code decides, not the dialog's chosen flag: a row with an empty code counts as no
    // choice.
    if (choice.code.isEmpty())
        return false;
    if (edit) {
        edit->setText(choice.name);
        edit->strcurrstano = choice.code;
        edit->strcurrstation = choice.name;
    }
    return true;
}

bool pick_into_edit(QLineEdit* edit, QString& code, QString& name, int list_kind)
{
    const lookup_return::Choice choice = pick(list_kind, edit ? edit->window() : nullptr);
    if (choice.code.isEmpty())
        return false;
    if (edit)
        edit->setText(choice.name);
    code = choice.code;
    name = choice.name;
    return true;
}

bool pick_code_name(QString& code, QString& name, int list_kind)
{
    const lookup_return::Choice choice = pick(list_kind, nullptr);
    if (choice.code.isEmpty())
        return false;
    code = choice.code;
    name = choice.name;
    return true;
}

bool pick_into_controls(QWidget* code_control, QWidget* name_control, int list_kind)
{
    const lookup_return::Choice choice = pick(list_kind, code_control ? code_control->window() : nullptr);
    if (choice.code.isEmpty())
        return false;
    // The result tells that a row was chosen, not that it was shown: a null control is skipped and
    // the answer is still true.
    lookup_return::set_control_text(code_control, choice.code);
    lookup_return::set_control_text(name_control, choice.name);
    return true;
}

bool pick_choice(lookup_return::Choice& choice, int list_kind, QWidget* owner)
{
    lookup_return::Choice picked = pick(list_kind, owner);
    if (picked.code.isEmpty())
        return false;
    choice = std::move(picked);
    return true;
}
