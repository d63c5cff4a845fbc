#pragma once

// A server procedure the program calls by name, the way the data modules and
// data classes hold them: it keeps the values set on it until they are set
// again or cleared, and after a call it holds the return value, the output
// parameters and the row sets the procedure opened.

#include "dberror.h"
#include "pgcall.h"
#include "procsignature.h"
#include "rowset.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class QSqlDatabase;
class ServerLink;

// Statements sent ahead of a call's own, in the same request and the same
// transaction (StoredProc::open_many), and their answers once it ran.
struct SentAhead {
    QList<pgcall::Statement> statements;
    std::vector<pgcall::Reply> replies;
};

// True when a call failed because the server lacks its procedure (the
// failure's text, as a data class hands it on).
bool is_missing_procedure(const QString& error_text);

class StoredProc {
public:
    // `procedure` as the program addresses it, e.g. "st_kestrova_getuser20060414;1";
    // `signature` its parameter list (nullptr: the call cannot be prepared).
    StoredProc(ServerLink& link, QString component_name, QString procedure,
               std::shared_ptr<const ProcSignature> signature);
    ~StoredProc();
    StoredProc(const StoredProc&) = delete;
    StoredProc& operator=(const StoredProc&) = delete;

    const QString& component_name() const { return component_name_; }
    const QString& procedure() const { return procedure_; }
    QString function_name() const;
    std::shared_ptr<const ProcSignature> signature() const { return signature_; }

    // Opens the calling thread's connection and readies the call from the
    // signature. A call asks the server nothing before it runs (a function
    // the server lacks fails there: "服務器上沒有存儲過程…"); a window's
    // explicit preparation (`look_up`) also makes sure the server has the
    // function, so that the window can report it before anything else.
    bool prepare(DbError* error = nullptr, bool look_up = true);
    bool is_prepared() const;
    // Drops the result of the last call; the values set stay.
    void close();

    // By parameter name, "@" optional, any case. Unknown names are ignored
    // and return false.
    bool set_value(const QString& param, const QVariant& value);
    QVariant value(const QString& param) const;
    void clear_values();
    // By position in the signature.
    void set_value_at(int index, const QVariant& value);
    QVariant value_at(int index) const;

    // Runs the procedure (preparing it first when needed). Outputs and the
    // return value are read back into the values; row sets are fetched in the
    // same transaction.
    bool exec_proc(DbError* error = nullptr);
    // exec_proc for a procedure that returns rows.
    bool open(DbError* error = nullptr);

    // Runs the procedure once for each set of values (each one value per
    // parameter, in the signature's order), all in one round trip and one
    // transaction, and hands back the row sets of every run in order
    // (row_sets() of each run one after the other). Only for a procedure that
    // names its cursors rs1, rs2 …; the outputs of the runs are not kept.
    // `ahead` goes first in the same round trip; on success its replies are
    // filled.
    bool open_many(const QList<QVariantList>& runs, std::vector<pgcall::Reply>* row_sets, DbError* error = nullptr,
                   SentAhead* ahead = nullptr);

    // A call of a procedure without row sets sent with other statements in
    // one request: the statement with the values set, then its answer read
    // back into the values as exec_proc reads it.
    bool call_statement(pgcall::Statement* statement, DbError* error);
    bool take_answer(const pgcall::Reply& reply, DbError* error);
    const QVariantList& values() const { return values_; }

    int return_value() const;
    const QList<RowSet>& row_sets() const { return row_sets_; }
    // The first row set, or an empty one.
    const RowSet& result() const;

    ServerLink& link() const { return link_; }

private:
    bool ensure_prepared(DbError* error);
    // Turns the failure of a call to a function the server lacks into the
    // program's words; false (and `error` kept) for any other failure.
    bool missing_on_server(DbError* error) const;
    bool bind(QVariantList* sent, DbError* error) const;
    // Output values of the call's row into the values; the cursor names.
    bool take_outputs(const pgcall::Reply& reply, QStringList* cursors);
    bool exec_fetching_by_name(QSqlDatabase& db, const QVariantList& sent, DbError* error);
    QString call_text() const;

    ServerLink& link_;
    const QString component_name_;
    const QString procedure_;
    std::shared_ptr<const ProcSignature> signature_;
    QVariantList values_;
    QString call_text_;
    quint64 prepared_serial_ = 0;
    QList<int> column_params_;  // result column -> parameter, -1 for none
    QList<RowSet> row_sets_;
};

// How a value of the program is sent for a parameter of that type: as text
// that the call casts on the server (a null value is NULL). Texts are cut to
// their declared size. Fails only for a value that cannot be the type.
bool value_to_sql_text(const ProcParam& param, const QVariant& value, QVariant* out, QString* problem);
