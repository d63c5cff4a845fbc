#pragma once

// What the monitor tests share: a statement run on the station's link as
// the windows run it, and a column of the rows as texts.

#include "../operations/scanstation.h"
#include "monitorstatement.h"
#include "recordset.h"
#include "serverlink.h"

#include <QStringList>

namespace monitortest {

// The rows, or one row "ERROR <text>" when the statement failed.
inline bool run(ScanStation& env, RecordSet* rows, const tracking::Statement& s, QString* failure = nullptr)
{
    DbError error;
    const QSqlDatabase db = env.module->ADOConnection.database(&error);
    const bool ok = !error.is_error() && tracking::open(rows, db, s, &error);
    if (!ok && failure)
        *failure = error.text;
    return ok;
}

inline QStringList column(const RecordSet& rows, const QString& name)
{
    QStringList out;
    for (int row = 0; rows.is_active() && row < rows.record_count(); ++row) {
        const QVariant v = rows.value(row, name);
        out << (v.isNull() ? QString() : v.toString());
    }
    return out;
}

}  // namespace monitortest

#include "datagrid.h"
#include "formregistry.h"
#include "mdihost.h"

#include <QPointer>
#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

namespace monitortest {

template <class T>
T* child(const QObject* parent, const QString& name)
{
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

inline void click(QWidget* w, const char* button)
{
    QTest::mouseClick(child<QAbstractButton>(w, QLatin1String(button)), Qt::LeftButton);
}

inline QString column_title(const DataGrid* grid, const QString& field)
{
    for (int i = 0; grid && i < grid->column_count(); ++i)
        if (grid->column(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return grid->column(i).title;
    return {};
}

inline bool column_shown(const DataGrid* grid, const QString& field)
{
    for (int i = 0; grid && i < grid->column_count(); ++i)
        if (grid->column(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return grid->column(i).visible;
    qWarning("no column %s", qPrintable(field));
    return false;
}

// A registered window shown as the menu shows it; deleted with the holder.
template <class F>
struct Window {
    QPointer<QWidget> w;
    explicit Window(const QString& form_name)
    {
        w = form_registry::create(form_name);
        if (!w)
            return;
        w->resize(1200, 700);
        show_mdi_child(w);
        if (!QTest::qWaitForWindowExposed(w))
            qWarning("window not exposed");
    }
    ~Window() { delete w.data(); }
    QWidget* operator->() const { return w; }
    operator QWidget*() const { return w; }
    F* form() const { return qobject_cast<F*>(w.data()); }
};

}  // namespace monitortest
