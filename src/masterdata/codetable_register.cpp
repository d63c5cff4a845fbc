#include "masterdata_module.h"

#include "codetabledlg.h"
#include "codetables.h"
#include "formregistry.h"

void register_codetable_windows()
{
    // One list dialog for every table, told apart by its description. The
    // menu passes (edit mode, caller) as numbers; the fee and bank lists
    // come without them, in edit mode.
    for (const codetable::Description& d : codetable::descriptions()) {
        const codetable::Description* description = &d;
        form_registry::add(d.form_name, -1, [description](const FormArgs& args) -> QWidget* {
            const bool edit_mode = args.numbers.isEmpty() || args.numbers.at(0) != 0;
            const int caller = args.numbers.size() > 1 ? args.numbers.at(1) : 0;
            return new Tcodetablebasicdialog(*description, edit_mode, caller);
        });
    }
}
