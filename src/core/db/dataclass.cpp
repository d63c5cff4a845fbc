/*
 * Turns parameters bound to member fields into stored procedure calls and carries the answers
 * back. Each declaration extends the signature and bindings_ together, and the stored index links
 * a binding to its value in proc. A call prepares proc if there is none, copies the fields in,
 * runs it and keeps the return value; take_answers then copies outputs into the fields. save
 * chains these steps with the refusal check and mirrors an accepted change into the caller's list.
 * The signature is handed to proc when that is made, so all parameters must be declared before the
 * first preparation.
 */
#include "dataclass.h"

#include "appclock.h"
#include "datamodule1.h"
#include "decimal.h"
#include "recordset.h"
#include "recordsettools.h"
#include "seam.h"
#include "storedproc.h"
#include "tlinkserver_status.h"

namespace {

// What a parameter without a value is sent as.
QVariant empty_value(ParamType type)
{
    switch (type) {
    case ParamType::Text: return QString(QLatin1String(""));
    case ParamType::Integer: return 0;
    case ParamType::Boolean: return false;
    case ParamType::Decimal: return Decimal::from_int(0).to_variant();
    case ParamType::Float: return 0.0;
    case ParamType::DateTime: return QVariant();
    }
    return QVariant();
}

// Binds one field of a given C++ type: how it is read, written and emptied.
template <class T>
struct FieldAccess;

template <>
struct FieldAccess<QString> {
    static QVariant get(const QString& f) { return f.isNull() ? QString(QLatin1String("")) : f; }
    static void put(QString& f, const QVariant& v) { f = v.isNull() ? QString() : v.toString(); }
};
template <>
struct FieldAccess<qint32> {
    static QVariant get(qint32 f) { return f; }
    // A NULL answer turns into 0 here, so the field cannot tell the two apart.
    static void put(qint32& f, const QVariant& v) { f = v.toInt(); }
};
template <>
struct FieldAccess<bool> {
    static QVariant get(bool f) { return f; }
    static void put(bool& f, const QVariant& v) { f = v.toBool(); }
};
template <>
struct FieldAccess<Decimal> {
    static QVariant get(const Decimal& f) { return f.to_variant(); }
    // An answer that does not convert becomes zero instead of leaving the earlier value in the
    // field.
    static void put(Decimal& f, const QVariant& v) { f = Decimal::from_variant(v).value_or(Decimal::from_int(0)); }
};
template <>
struct FieldAccess<QDateTime> {
    static QVariant get(const QDateTime& f) { return f.isValid() ? QVariant(f) : QVariant(); }
    static void put(QDateTime& f, const QVariant& v) { f = v.toDateTime(); }
};
template <>
struct FieldAccess<double> {
    static QVariant get(double f) { return f; }
    static void put(double& f, const QVariant& v) { f = v.toDouble(); }
};

// Values pass through untouched, which is how a NULL cell stays NULL where a typed field would
// turn it into an empty value.
template <>
struct FieldAccess<QVariant> {
    static QVariant get(const QVariant& f) { return f; }
    static void put(QVariant& f, const QVariant& v) { f = v; }
};

}  // namespace

// ---------------------------------------------------------------- bindings

DataClass::Binding& DataClass::Binding::column(const QString& list_column_name, bool is_key)
{
    list_column = list_column_name;
    key = is_key;
    return *this;
}

DataClass::Binding& DataClass::Binding::sent_empty()
{
    send_empty = true;
    return *this;
}

// ------------------------------------------------------------- declaration

DataClass::DataClass(QString procedure, ServerLink* link, int row_sets)
    : procedure_(std::move(procedure)), link_(link), signature_(std::make_shared<ProcSignature>())
{
    signature_->function = normalise_procedure_name(procedure_);
    signature_->row_sets = row_sets;
    // The return value takes index 0 and has no binding, so the first declared parameter gets
    // index 1 while its binding sits at position 0. That is why a binding stores its index.
    signature_->params.append(sig::ret());
}

DataClass::~DataClass() = default;

DataClass::Binding& DataClass::declare(ProcParam param)
{
    // bindings_ is a deque, so this reference stays valid when later declarations add more
    // bindings at the end.
    Binding& b = bindings_.emplace_back();
    b.index = int(signature_->params.size());
    signature_->params.append(std::move(param));
    return b;
}

template <class T>
DataClass::Binding& DataClass::bind(ProcParam param, T& field)
{
    Binding& b = declare(std::move(param));
    // The lambdas hold a reference to the field, so its value is read at call time, not now. The
    // field must live as long as this object, as a subclass member does; a copied object would
    // still point at the first one's fields.
    b.get = [&field] { return FieldAccess<T>::get(field); };
    b.put = [&field](const QVariant& v) { FieldAccess<T>::put(field, v); };
    // A decimal field is empty at zero.
    if constexpr (std::is_same_v<T, Decimal>)
        b.reset = [&field] { field = Decimal::from_int(0); };
    else
        b.reset = [&field] { field = T(); };
    return b;
}

DataClass::Binding& DataClass::text(const char* name, QString& field, int size, ParamDirection dir)
{
    return bind(sig::text(QString::fromLatin1(name), size, dir), field);
}

DataClass::Binding& DataClass::integer(const char* name, qint32& field, ParamDirection dir)
{
    return bind(sig::integer(QString::fromLatin1(name), dir), field);
}

DataClass::Binding& DataClass::boolean(const char* name, bool& field, ParamDirection dir)
{
    return bind(sig::boolean(QString::fromLatin1(name), dir), field);
}

DataClass::Binding& DataClass::decimal(const char* name, Decimal& field, int precision, int scale,
                                       ParamDirection dir)
{
    return bind(sig::decimal(QString::fromLatin1(name), precision, scale, dir), field);
}

DataClass::Binding& DataClass::datetime(const char* name, QDateTime& field, ParamDirection dir)
{
    return bind(sig::datetime(QString::fromLatin1(name), dir), field);
}

DataClass::Binding& DataClass::float8(const char* name, double& field, ParamDirection dir)
{
    return bind(sig::float8(QString::fromLatin1(name), dir), field);
}

DataClass::Binding& DataClass::value(const ProcParam& param, QVariant& field)
{
    return bind(param, field);
}

void DataClass::unused(const ProcParam& param)
{
    // Without get, put and reset, the parameter goes out as its type's empty value, and both
    // take_answers and clear pass over it.
    declare(param);
}

void DataClass::unused_spares(int texts, int numbers, int text_size)
{
    for (const ProcParam& p : sig::spares(texts, numbers, text_size))
        declare(p);
}

void DataClass::operation_param(const char* name)
{
    // The code is bound like any other field, so clear() zeroes it too; save() sets it anew before
    // its call.
    integer(name, operation_);
}

void DataClass::add_refusal(int code, const QString& result, const QString& message)
{
    refusals_.append({code, result, message});
}

void DataClass::set_failure_texts(const QString& save_failed, const QString& delete_failed)
{
    save_failed_ = save_failed;
    delete_failed_ = delete_failed;
}

void DataClass::clear()
{
    for (Binding& b : bindings_) {
        if (b.reset)
            b.reset();
    }
}

// ----------------------------------------------------------------- calling

ServerLink* DataClass::link_for_call() const
{
    // A link given at construction or kept by prepare_proc wins; otherwise the data module is
    // asked each time a procedure object is made.
    if (link_)
        return link_;
    return TDataModule1::server_link();
}

bool DataClass::is_prepared() const
{
    return proc != nullptr;
}

QString DataClass::prepare_proc(ServerLink& link, bool look_up)
{
    link_ = &link;
    // The old object belongs to the earlier link, so it is dropped first. If preparation fails,
    // the next call tries again on the new link.
    proc.reset();
    DbError error;
    return prepare_here(&error, look_up) ? QStringLiteral("1") : error.text;
}

QString DataClass::prepare()
{
    DbError error;
    return prepare_here(&error, true) ? QStringLiteral("1") : error.text;
}

std::unique_ptr<StoredProc> DataClass::make_proc() const
{
    ServerLink* link = link_for_call();
    return link ? std::make_unique<StoredProc>(*link, QString(), procedure_, signature_) : nullptr;
}

bool DataClass::prepare_here(DbError* error, bool look_up)
{
    std::unique_ptr<StoredProc> made = make_proc();
    if (!made) {
        *error = DbError::link(QStringLiteral("沒有服務器連接"));
        return false;
    }
    if (!made->prepare(error, look_up))
        return false;
    // Stored only after it was prepared, so a failed prepare() leaves an earlier proc in place.
    proc = std::move(made);
    return true;
}

void DataClass::bind_values()
{
    proc->close();
    for (const Binding& b : bindings_) {
        const ProcParam& p = signature_->params.at(b.index);
        if (!p.is_sent())
            continue;
        // For example, a decimal output marked sent_empty() whose field still holds 12.50 from the
        // last answer goes out as 0, and an unused integer goes out as 0 because it has no getter.
        proc->set_value_at(b.index, b.send_empty || !b.get ? empty_value(p.type) : b.get());
    }
}

QVariantList DataClass::values_for_call()
{
    bind_values();
    return proc->values();
}

bool DataClass::call(DbError* error)
{
    // The caller may pass nullptr; the local error stands in, because the text is needed below to
    // recognise a missing procedure.
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    // Zeroed first, so that a failed call does not leave the previous call's code behind.
    last_return_value_ = 0;
    // This preparation does not ask for the look-up, so a missing function can surface when the
    // call runs; proc is then dropped below.
    if (!proc && !prepare_here(&err))
        return false;
    bind_values();
    if (!proc->exec_proc(&err)) {
        // The server lacks it: the next call prepares again.
        if (is_missing_procedure(err.text))
            proc.reset();
        return false;
    }
    last_return_value_ = proc->return_value();
    return true;
}

bool DataClass::call_statement(pgcall::Statement* statement, DbError* error)
{
    DbError local;
    DbError& err = error ? *error : local;
    err = DbError();
    last_return_value_ = 0;
    if (!proc && !prepare_here(&err))
        return false;
    bind_values();
    // This only builds the statement; the return value stays 0 until take_answer() has read the
    // reply.
    return proc->call_statement(statement, &err);
}

bool DataClass::take_answer(const pgcall::Reply& reply, DbError* error)
{
    if (!proc || !proc->take_answer(reply, error))
        return false;
    last_return_value_ = proc->return_value();
    // Unlike call(), this fills the output fields at once, so no separate take_answers() is
    // needed.
    take_answers();
    return true;
}

bool DataClass::call(QObject* window, const QString& failure_text)
{
    last_return_value_ = 0;
    if (!proc) {
        // Reported to the user by the preparation itself.
        std::unique_ptr<StoredProc> made = make_proc();
        if (!Tlinkserver_status::prepare_proc(window, made, true))
            return false;
        // Kept only on success; otherwise proc stays null and the next call prepares again.
        proc = std::move(made);
    }
    bind_values();
    if (!Tlinkserver_status::exec_proc(window, *proc, failure_text))
        return false;
    last_return_value_ = proc->return_value();
    return true;
}

void DataClass::take_answers()
{
    if (!proc)
        return;
    for (const Binding& b : bindings_) {
        const ProcParam& p = signature_->params.at(b.index);
        // Input fields keep what the caller put there, and an output without a field has no put to
        // call.
        if (p.direction != ParamDirection::Input && b.put)
            b.put(proc->value_at(b.index));
    }
}

const QList<RowSet>& DataClass::row_sets() const
{
    // Gives the returned reference something to refer to when there is no proc. Otherwise it
    // refers to data reached through proc, so do not hold it across a new preparation.
    static const QList<RowSet> none;
    return proc ? proc->row_sets() : none;
}

const RowSet& DataClass::result() const
{
    static const RowSet empty;
    return proc ? proc->result() : empty;
}

std::optional<QString> DataClass::refusal(QObject* window, bool show_messages) const
{
    // The first matching entry wins. A code that was not added counts as accepted: with only 2 and
    // 3 registered, a return value of 5 gives nullopt and save() answers "1".
    for (const Refusal& r : refusals_) {
        if (last_return_value_ != r.code)
            continue;
        if (show_messages && !r.message.isEmpty())
            seam::warning(window, r.message);
        return r.result;
    }
    return std::nullopt;
}

// -------------------------------------------------------------------- save

QString DataClass::save(int operation, RecordSet* list, QObject* window, bool show_messages)
{
    // Must be set before the call, which reads it through the binding made by operation_param().
    operation_ = operation;
    if (window) {
        if (!call(window, operation == op_delete ? delete_failed_ : save_failed_))
            return QString();
    } else {
        DbError error;
        if (!call(&error))
            return error.text;
    }
    // A refusal leaves here before the outputs are taken, so fields and list stay as they were.
    if (const std::optional<QString> refused = refusal(window, show_messages))
        return *refused;
    // Outputs come before the mirroring, because mirror() reads the fields and the list should
    // show the values the server answered with.
    take_answers();
    mirror(operation, list);
    return QStringLiteral("1");
}

void DataClass::mirror(int operation, RecordSet* list) const
{
    // The list only mirrors what the server has stored: a list bound to a
    // table is changed in memory, never written back from here.
    if (!list || !list->is_active())
        return;
    UnboundEdits in_memory(list);
    auto write_columns = [&](bool with_key) {
        for (const Binding& b : bindings_) {
            // Columns the list does not have are skipped, so lists with different columns can be
            // passed to the same class.
            if (b.list_column.isEmpty() || (b.key && !with_key) || list->field_index(b.list_column) < 0)
                continue;
            list->set_field(b.list_column, b.get ? b.get() : QVariant());
        }
        if (!stamp_column_.isEmpty() && list->field_index(stamp_column_) >= 0)
            list->set_field(stamp_column_, app_now());
    };
    switch (operation) {
    case op_add:
        if (list->append()) {
            write_columns(true);
            // A row that cannot be posted is abandoned. The server's change stands regardless, and
            // save() still answers "1".
            if (!list->post())
                list->cancel();
        }
        break;
    case op_change:
        // The change goes to the list's current row, so the caller must keep the list on the
        // record being saved.
        if (!list->is_empty() && list->edit()) {
            write_columns(false);
            if (!list->post())
                list->cancel();
        }
        break;
    case op_delete:
        if (!list->is_empty())
            list->remove();
        break;
    // Any other operation code still goes to the server but leaves the list alone.
    default:
        break;
    }
}
