/*
 * Holds one replaceable callback for MDI children; show_mdi_child() ignores a null child and
 * chooses between the callback and a plain show().
 */
#include "mdihost.h"

#include "commonfrm.h"

#include <QWidget>

namespace {

MdiChildHost& host()
{
    static MdiChildHost h;
    return h;
}

}  // namespace

void set_mdi_child_host(MdiChildHost h)
{
    host() = std::move(h);
}

void show_mdi_child(QWidget* child)
{
    if (!child)
        return;
    if (host())
        host()(child);
    else
        child->show();
}

bool is_mdi_form(const QWidget* widget)
{
    return qobject_cast<const TcommonForm*>(widget) != nullptr;
}
