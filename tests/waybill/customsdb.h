#pragma once

// What the tests of the customs broker's link share: a customs database of
// their own, and a stand-in for the window that receives the worker's codes.

#include "testserver.h"
#include "workerthread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPair>
#include <QStringList>

// A database of its own cloned from the customs template, dropped at the end.
class CustomsDatabase {
public:
    CustomsDatabase()
    {
        static int serial = 0;
        name_ = QStringLiteral("customs_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        ok_ = testserver::run_sql(QStringLiteral("postgres"),
                                  QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE customs_template STRATEGY FILE_COPY").arg(name_),
                                  &error_);
    }
    ~CustomsDatabase()
    {
        testserver::run_sql(QStringLiteral("postgres"),
                            QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name_));
    }
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    const QString& name() const { return name_; }
    bool exec(const QString& sql, QString* error = nullptr) const { return testserver::run_sql(name_, sql, error); }
    // The rows of a query "|"-joined, or "ERROR" and the reason.
    QStringList rows(const QString& sql) const
    {
        QStringList out;
        QString error;
        if (!testserver::run_sql(name_, sql, &error, &out))
            return {QStringLiteral("ERROR ") + error};
        return out;
    }

private:
    QString name_;
    bool ok_ = false;
    QString error_;
};

// Stands in for the window: records the worker's codes of one message and
// resumes the worker after every code it waits at, as the window does after
// its box.
class CodeReceiver : public QObject {
public:
    explicit CodeReceiver(int message) : message_(message) {}
    QList<QPair<int, qintptr>> codes;
    WorkerThread* worker = nullptr;
    bool event(QEvent* e) override
    {
        if (e->type() != ThreadMessageEvent::event_type())
            return QObject::event(e);
        auto* m = static_cast<ThreadMessageEvent*>(e);
        if (m->message() == message_)
            codes.append({m->wparam(), m->lparam()});
        if (worker && worker->is_waiting())
            worker->resume();
        return true;
    }
    QList<int> code_list() const
    {
        QList<int> out;
        for (const auto& c : codes)
            out << c.first;
        return out;
    }
    // The counts posted with `code`, in order.
    QList<qintptr> counts(int code) const
    {
        QList<qintptr> out;
        for (const auto& c : codes) {
            if (c.first == code)
                out << c.second;
        }
        return out;
    }

private:
    int message_;
};
