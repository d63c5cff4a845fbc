#include "masterdata_module.h"

#include "formregistry.h"
#include "jb_base_cust_custchdlg.h"
#include "jb_base_cust_infofrm.h"

#include <QLineEdit>

namespace {

// A box of the calling window by its objectName; nullptr when there is no
// caller, no name or no such box.
QLineEdit* caller_box(const FormArgs& args, int text)
{
    const QString name = args.texts.value(text);
    if (!args.object || name.isEmpty())
        return nullptr;
    return args.object->findChild<QLineEdit*>(name);
}

}  // namespace

void register_custplace_windows()
{
    // See jb_base_cust_custchdlg.h for the arguments.
    form_registry::add(Tjb_base_cust_custchdialog::form_name, -1, [](const FormArgs& args) -> QWidget* {
        const bool pick = args.numbers.value(0) == 1;
        if (!pick)
            return Tjb_base_cust_custchdialog::create_for_customer(args.texts.value(0), nullptr, nullptr, nullptr,
                                                                    nullptr, false);
        return Tjb_base_cust_custchdialog::create_for_customer(args.texts.value(0), caller_box(args, 1),
                                                                caller_box(args, 2), caller_box(args, 3),
                                                                caller_box(args, 4), true);
    });
    form_registry::add(Tjb_base_cust_infoform::form_name, -1, [](const FormArgs& args) -> QWidget* {
        return Tjb_base_cust_infoform::create_for_customer(args.texts.value(0), args.numbers.value(0));
    });
}
