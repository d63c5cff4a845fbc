#pragma once

// The one way the program calls a server procedure: a small class per
// procedure (a "data class") whose fields are the procedure's parameters.
//
// The subclass declares its parameters once, in its constructor and in the
// procedure's order, each bound to one of its fields:
//
//   Tquote_quote::Tquote_quote() : DataClass(QStringLiteral("st_kestrova_quote_quote20070514;1"))
//   {
//       text("@clno", clno, 20);
//       decimal("@weig", weig, 9, 2);
//       decimal("@charge", charge, 12, 2, ParamDirection::InputOutput).sent_empty();
//   }
//
// From that list come the procedure's signature, the values sent (every
// parameter on every call, each from its field, so nothing of an earlier call
// leaks into the next) and the answers read back into the output fields.
// The parameter name is written here and in the procedure's SQL, nowhere else.
//
// Forms that save records call save(): the operation code goes in
// "@addorupdate" (operation_param), the return value is mapped to a short
// result text, and an accepted change is mirrored into the caller's list:
//   "1"            saved (and mirrored into the list);
//   a refusal text such as "2" or "3" (its message shown when asked);
//   ""             the failure was already shown to the user (a window was
//                  given: preparation or the call failed and was reported);
//   anything else  the error text, for the caller to show (no window given).
// Classes with their own verbs (a price request, a download) call call() and
// take_answers() themselves.

#include "dberror.h"
#include "pgcall.h"
#include "procsignature.h"
#include "rowset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class Decimal;
class QObject;
class RecordSet;
class ServerLink;
class StoredProc;

class DataClass {
public:
    enum Operation { op_add = 1, op_change = 2, op_delete = 3 };

    // How one parameter is bound to its field.
    class Binding {
    public:
        // The caller's list column the parameter carries, mirrored after a
        // save; a key column is written on add only.
        Binding& column(const QString& list_column, bool key = false);
        // An output that is sent as the empty value of its type on every
        // call, whatever the field holds; the answer comes back into it.
        Binding& sent_empty();

    private:
        friend class DataClass;
        int index = -1;  // in the signature
        std::function<QVariant()> get;  // empty: the type's empty value
        std::function<void(const QVariant&)> put;
        std::function<void()> reset;
        QString list_column;
        bool key = false;
        bool send_empty = false;
    };

    virtual ~DataClass();
    DataClass(const DataClass&) = delete;
    DataClass& operator=(const DataClass&) = delete;

    // The procedure object behind the class, made when it is prepared.
    std::unique_ptr<StoredProc> proc;

    // Prepares the procedure on the calling thread's connection of `link`,
    // which the class then keeps: "1", or the error's text (and the class
    // stays unprepared).
    // `look_up`: make sure the server has the function (StoredProc::prepare).
    QString prepare_proc(ServerLink& link, bool look_up = true);
    // The same on the link given at construction, or the server data
    // module's.
    QString prepare();
    bool is_prepared() const;

    QString save(int operation, RecordSet* list, QObject* window = nullptr, bool show_messages = false);

    // Every bound field back to its empty value.
    void clear();

    int last_return_value() const { return last_return_value_; }
    const QString& procedure() const { return procedure_; }
    std::shared_ptr<const ProcSignature> signature() const { return signature_; }
    // The row sets of the last call, in the order the procedure opened them.
    const QList<RowSet>& row_sets() const;
    // The first of them, or an empty one.
    const RowSet& result() const;

protected:
    // `procedure` as the program addresses it ("st_kestrova_x20060101;1");
    // `row_sets` it opens after its outputs. `link` nullptr: the server data
    // module's link at the first call.
    explicit DataClass(QString procedure, ServerLink* link = nullptr, int row_sets = 0);

    // The parameters, in the procedure's order ("@RETURN_VALUE" is first
    // already). A text field is cut to `size` characters when sent.
    Binding& text(const char* name, QString& field, int size, ParamDirection dir = ParamDirection::Input);
    Binding& integer(const char* name, qint32& field, ParamDirection dir = ParamDirection::Input);
    Binding& boolean(const char* name, bool& field, ParamDirection dir = ParamDirection::Input);
    Binding& decimal(const char* name, Decimal& field, int precision, int scale,
                     ParamDirection dir = ParamDirection::Input);
    Binding& datetime(const char* name, QDateTime& field, ParamDirection dir = ParamDirection::Input);
    Binding& float8(const char* name, double& field, ParamDirection dir = ParamDirection::Input);
    // A field that holds any value (a row's cell, say): sent as it is,
    // converted by the parameter's type; NULL stays NULL.
    Binding& value(const ProcParam& param, QVariant& field);
    // A parameter no field carries: always sent as the empty value of its
    // type ("", 0, false, NULL time).
    void unused(const ProcParam& param);
    // "@c1".."@cN" texts and "@n1".."@nM" decimals that no field carries.
    void unused_spares(int texts, int numbers, int text_size = 50);
    // Where save() sends its operation code.
    void operation_param(const char* name = "@addorupdate");

    // Sends every parameter and runs the procedure (preparing it first when
    // needed). Without a window the error goes to `error` (may be nullptr);
    // with one the failure is reported to the user with `failure_text` (a
    // lost link once, by the link handling). The answers stay in the
    // procedure object until take_answers().
    bool call(DbError* error);
    bool call(QObject* window, const QString& failure_text);
    // The outputs of the last call into their fields.
    void take_answers();
    // call() sent with other statements in one request (a procedure without
    // row sets): the statement it would send now, then its answer read back
    // into the output fields.
    bool call_statement(pgcall::Statement* statement, DbError* error);
    bool take_answer(const pgcall::Reply& reply, DbError* error);
    // What call() would send now, one value per parameter (for several runs
    // in one request, StoredProc::open_many). Needs a prepared procedure.
    QVariantList values_for_call();

    // Tested in the order added: a return value `code` gives `result`, and
    // `message` when messages are shown.
    void add_refusal(int code, const QString& result, const QString& message = {});
    // The refusal of the last call's return value (its message shown over
    // `window` when `show_messages`), or nothing.
    std::optional<QString> refusal(QObject* window, bool show_messages) const;
    // Warnings when the call fails (window style): for add/change, for delete.
    void set_failure_texts(const QString& save_failed, const QString& delete_failed);
    // The list's stamp column set to the current date-time on add and change.
    void set_stamp_column(const QString& column) { stamp_column_ = column; }

private:
    struct Refusal {
        int code;
        QString result;
        QString message;
    };

    Binding& declare(ProcParam param);
    template <class T>
    Binding& bind(ProcParam param, T& field);
    ServerLink* link_for_call() const;
    // A procedure object on the link of the next call; nullptr without one.
    std::unique_ptr<StoredProc> make_proc() const;
    // Makes and prepares `proc` on that link.
    bool prepare_here(DbError* error, bool look_up = false);
    void bind_values();
    void mirror(int operation, RecordSet* list) const;

    const QString procedure_;
    ServerLink* link_;
    std::shared_ptr<ProcSignature> signature_;
    std::deque<Binding> bindings_;
    qint32 operation_ = 0;
    QList<Refusal> refusals_;
    QString save_failed_;
    QString delete_failed_;
    QString stamp_column_ = QStringLiteral("update_date");
    int last_return_value_ = 0;
};
