#include "operations_module.h"

#include "formregistry.h"
#include "lookupreturn.h"
#include "podlist.h"
#include "s_podlistfrm.h"

namespace {

// Lookups of the list printing: 31 交貨方, 32 下一站, 33 上一站, 34 派件員,
// 35 操作站點, 36 操作員 (the name into the edit, code and name kept), 37 品名
// (the name into the edit and the product value, the code beside it).
void register_podlist_lookups()
{
    using F = Ts_podprintForm::Field;
    const auto window = []() -> QWidget* { return s_podlistform.data(); };
    for (const F field : {F::Sector, F::Next, F::Prev, F::Sector1, F::Loc, F::Oper})
        lookup_return::add(Ts_podlistform::caller_code(field), window,
                           [field](QWidget* w, const lookup_return::Choice& choice) {
            static_cast<Ts_podlistform*>(w)->choose(field, choice.code, choice.name);
        });
    lookup_return::add(Ts_podlistform::product_caller_code, window,
                       [](QWidget* w, const lookup_return::Choice& choice) {
                           static_cast<Ts_podlistform*>(w)->choose_product(choice.code, choice.name);
                       });
}

}  // namespace

void register_operations()
{
    form_registry::add(QStringLiteral("s_podlistform"), -1,
                       [](const FormArgs&) -> QWidget* { return new Ts_podlistform; });
    register_podlist_lookups();
    podlist::declare_reports();
    register_address_weig_windows();
    register_mscomm_set_windows();
    register_address_windows();
    register_shipment_windows();
    register_shipweigh_windows();
    register_arrive_windows();
    register_bagin_send_windows();
    register_podupload_windows();
    register_signoff_windows();
    register_podsearch_windows();
    register_podedit_windows();
    register_maniout_bag_windows();
}
