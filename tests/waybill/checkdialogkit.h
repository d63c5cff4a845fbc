#pragma once

// Drives the waybill check dialogs in tests as a checker would: controls
// by objectName, text typed over a field, keys to the focused control, a
// waybill read by its number; and the server's rows as the superuser sees
// them.

#include "serverlink.h"
#include "testserver.h"
#include "typetext.h"

#include <QApplication>
#include <QAtomicInt>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace checkkit {

// The rows of a statement run as the superuser with bound values, values
// joined by "|" (NULL as "<null>").
inline QStringList rows_of_sql(const TestDatabase& db, const QString& sql, const QVariantList& values = {})
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("checkkit.superuser.%1").arg(counter.fetchAndAddRelaxed(1));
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

template <class W = QWidget>
W* control(QWidget* d, const char* name)
{
    W* w = d->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

inline QString text_of(QWidget* d, const char* name)
{
    QWidget* w = control(d, name);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

inline QString focus_name()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Into the field as the user gets there, its text replaced by typing.
inline void type_into(QWidget* d, const char* name, const QString& text)
{
    QWidget* field = control(d, name);
    field->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (auto* box = qobject_cast<QComboBox*>(field))
        edit = box->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (!text.isEmpty())
        type_text(edit, text);
}

// A key to `to`, else to the focused control (or the active window).
inline void key(Qt::Key k, QWidget* to = nullptr)
{
    QWidget* target = to ? to : QApplication::focusWidget();
    QTest::keyClick(target ? target : QApplication::activeWindow(), k);
    QCoreApplication::processEvents();
}

// Types the number and leaves the field, as a checker does.
inline void read_waybill(QWidget* d, const QString& jobno)
{
    type_into(d, "Edit_jobno", jobno);
    key(Qt::Key_Return);
}

}  // namespace checkkit
