/*
 * Keeps a table from caller code to the boxes of the calling window and copies a picked row along
 * it. register_caller_codes() fills the table and has to run before the first delivery; deliver()
 * then finds each box by object name at run time. A renamed box is therefore not a compile error
 * but is quietly left unfilled.
 */
#include "o_consinreturn.h"

#include <QHash>
#include <QWidget>

namespace consignee_return {

namespace {

// Filled and read on the GUI thread only.
QHash<int, QList<Box>>& routes()
{
    // Built on first use, so add() finds a ready table even when called during static
    // initialisation.
    static QHash<int, QList<Box>> table;
    return table;
}

}  // namespace

void add(int caller_code, QList<Box> boxes)
{
    routes().insert(caller_code, std::move(boxes));
}

void remove(int caller_code)
{
    routes().remove(caller_code);
}

bool has(int caller_code)
{
    return routes().contains(caller_code);
}

QList<Box> boxes(int caller_code)
{
    return routes().value(caller_code);
}

bool deliver(int caller_code, QWidget* window, const lookup_return::Row& row)
{
    // A missing route and an empty one differ: the first gives false, the second writes nothing
    // and gives true.
    const auto it = routes().constFind(caller_code);
    if (it == routes().constEnd() || !window || !window->isVisible())
        return false;
    // A copy, so the loop stays valid if writing a box sets off a handler that adds or removes a
    // route. The list is shared until changed, which keeps the copy cheap.
    const QList<Box> route = *it;
    for (const Box& box : route) {
        // Searches all levels below the window and compares names with regard to case, so the
        // mixed spellings in the routes, such as dbEdit_consin and dbedit_cnaddr, must match
        // exactly.
        auto* control = window->findChild<QWidget*>(box.control);
        if (!control)
            continue;
        QString text;
        // Columns are joined in the order listed with no blank between: "ABC" and "LTD" give
        // "ABCLTD".
        for (const QString& column : box.columns)
            text += row.text(column);
        // An empty text is passed on as well, not skipped.
        lookup_return::set_control_text(control, text);
    }
    return true;
}

void register_caller_codes()
{
    // The check dialogs name their boxes after other columns than the ones
    // they show: DBEdit_UNIFYNO is the phone, dbedit_tel the short name.
    const QList<Box> domestic{
        {QStringLiteral("DBEdit_UNIFYNO"), {QStringLiteral("tel")}},
        {QStringLiteral("dbEdit_consin"), {QStringLiteral("consin")}},
        {QStringLiteral("dbedit_cnaddr"), {QStringLiteral("cnaddr")}},
        {QStringLiteral("dbedit_consinee"), {QStringLiteral("consinee")}},
        {QStringLiteral("dbedit_tel"), {QStringLiteral("unifyno")}},
    };
    // Builds on domestic, so a box added there reaches codes 3 to 7 at once.
    const QList<Box> international = domestic + QList<Box>{
        {QStringLiteral("dbedit_enaddr3"), {QStringLiteral("enaddr3")}},
        {QStringLiteral("dbedit_recity"), {QStringLiteral("city")}},
        {QStringLiteral("dbedit_restate"), {QStringLiteral("country")}},
        {QStringLiteral("dbedit_enconsin1"), {QStringLiteral("enconsin1")}},
    };
    // Codes 3 and 5 share one route, as 4 and 6 do; within each pair only the search differs, by
    // customer or by phone.
    add(3, domestic);
    add(5, domestic);
    add(4, international);
    add(6, international);
    // Of the four extra international boxes this one takes the country only.
    add(7, domestic + QList<Box>{{QStringLiteral("dbedit_restate"), {QStringLiteral("country")}}});
    // Here state and country have a box each, while the check dialogs above put the country into
    // dbedit_restate.
    add(3000, {
        {QStringLiteral("Edit_UNIFYNO"), {QStringLiteral("unifyno")}},
        {QStringLiteral("Edit_consin"), {QStringLiteral("consin")}},
        {QStringLiteral("edit_cnaddr"), {QStringLiteral("cnaddr")}},
        {QStringLiteral("Edit_enconsin1"), {QStringLiteral("enconsin1")}},
        {QStringLiteral("Edit_enconsin2"), {QStringLiteral("enconsin2")}},
        {QStringLiteral("edit_enadd1"), {QStringLiteral("enaddr1")}},
        {QStringLiteral("edit_enadd2"), {QStringLiteral("enaddr2")}},
        {QStringLiteral("Edit_enadd3"), {QStringLiteral("enaddr3")}},
        {QStringLiteral("Edit_recity"), {QStringLiteral("city")}},
        {QStringLiteral("Edit_restate"), {QStringLiteral("state")}},
        {QStringLiteral("Edit_recountry"), {QStringLiteral("country")}},
        {QStringLiteral("Edit_zip2"), {QStringLiteral("zip")}},
        {QStringLiteral("Edit_tel"), {QStringLiteral("tel")}},
        {QStringLiteral("Edit_consinee"), {QStringLiteral("consinee")}},
    });
    // enaddr3 shares a box with enaddr2 and enconsin2 with enconsin1; the order inside the braces
    // is the order in the box.
    add(3020, {
        {QStringLiteral("Edit_guino"), {QStringLiteral("unifyno")}},
        {QStringLiteral("Edit_consin"), {QStringLiteral("consin")}},
        {QStringLiteral("Edit_enconsin"), {QStringLiteral("enconsin1"), QStringLiteral("enconsin2")}},
        {QStringLiteral("Edit_concaddr"), {QStringLiteral("cnaddr")}},
        {QStringLiteral("Edit_enconaddr1"), {QStringLiteral("enaddr1")}},
        {QStringLiteral("Edit_enconaddr2"), {QStringLiteral("enaddr2"), QStringLiteral("enaddr3")}},
        {QStringLiteral("Edit_attn"), {QStringLiteral("consinee")}},
        {QStringLiteral("Edit_tel"), {QStringLiteral("tel")}},
    });
}

}  // namespace consignee_return
