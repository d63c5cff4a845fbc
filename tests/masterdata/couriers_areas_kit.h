#pragma once

// What the courier and area tests share: reading the test database as the
// superuser, driving a window's controls by objectName as a user does, and
// another workstation's transaction that holds its rows until ours waits.

#include "datagrid.h"
#include "recordset.h"
#include "rivaltransaction.h"
#include "search_basicdlg.h"
#include "serverlink.h"
#include "testserver.h"
#include "typetext.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace kit {

inline QString sql_text(QString text)
{
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The rows of a statement run as the superuser, each row's values joined by
// "|" (NULL as "<null>"); an error as its one row.
inline QStringList rows_of_sql(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("kit.superuser");
    QStringList out;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        if (!ServerLink::open(c, db.superuser_spec(), nullptr)) {
            out << QStringLiteral("ERROR cannot connect");
        } else {
            QSqlQuery q(c);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec())
                out << QStringLiteral("ERROR ") + q.lastError().text();
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
                out << row.join(QLatin1Char('|'));
            }
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

inline bool activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

inline QString focus_name()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// A toolbar button of a list window (its dialogs have buttons of the same
// names).
inline QPushButton* tool(QWidget* form, const char* name)
{
    QWidget* bar = form->findChild<QWidget*>(QStringLiteral("Panel5"), Qt::FindDirectChildrenOnly);
    return bar ? bar->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

inline QStringList column(const RecordSet* rows, const QString& field)
{
    QStringList out;
    for (int i = 0; i < rows->record_count(); ++i)
        out << rows->value(i, field).toString();
    return out;
}

// The visible columns of a grid as "field=title".
inline QStringList shown_columns(const DataGrid* grid)
{
    QStringList shown;
    for (int i = 0; i < grid->column_count(); ++i)
        if (grid->column(i).visible)
            shown << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
    return shown;
}

template <class W>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Into the field as the user gets there (Tab from the field before), its
// text replaced by typing.
inline void type_into(QWidget* field, const QString& text)
{
    field->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        memo->selectAll();
        if (text.isEmpty())
            QTest::keyClick(memo, Qt::Key_Backspace);
        else
            type_text(memo, text);
        return;
    }
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (auto* box = qobject_cast<QComboBox*>(field))
        edit = box->lineEdit();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        type_text(field, text);
}

inline void click(QWidget* d, const char* button)
{
    QPushButton* b = control<QPushButton>(d, button);
    if (!b)
        return;
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// The lookup dialog of the forms framework, answered by choosing the row of
// `code` with Enter in its grid.
inline std::function<int(QDialog*)> choose_in_lookup(const QString& code, bool* listed)
{
    return [code, listed](QDialog* dialog) {
        auto* d = static_cast<Tsearch_basicdialog*>(dialog);
        auto* grid = d->findChild<DataGrid*>(QStringLiteral("DBEh"));
        const RecordSet* rows = d->list();
        int row = -1;
        for (int i = 0; rows && i < rows->record_count(); ++i)
            if (rows->value(i, QStringLiteral("stano")).toString() == code)
                row = i;
        *listed = row >= 0;
        if (row < 0 || !grid) {
            QTest::keyClick(d->findChild<QComboBox*>(QStringLiteral("ComboBox_search"))->lineEdit(), Qt::Key_Escape);
            return d->result();
        }
        const QModelIndex cell = grid->model()->index(row, 0);
        grid->scrollTo(cell);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid, Qt::Key_Return);
        return d->result();
    };
}

// Another workstation writing at the same moment: its statement runs in a
// transaction of its own that stays open until a statement of ours waits
// for one of its locks (or four seconds went by), then commits.
class Rival : public RivalTransaction {
public:
    Rival(const TestDatabase& db, const QString& sql) : RivalTransaction(db, sql, std::chrono::seconds(4)) {}
};


}  // namespace kit
