#include "dataclass.h"

#include "appclock.h"
#include "datamodule1.h"
#include "recordset.h"
#include "seam.h"
#include "storedproc.h"
#include "tlinkserver_status.h"

namespace {

QString field_key(const QString& param)
{
    return (param.startsWith(QLatin1Char('@')) ? param.mid(1) : param).trimmed().toLower();
}

// What a parameter the form did not fill is sent as.
QVariant empty_value(const ProcParam& p)
{
    switch (p.type) {
    case ParamType::Text: return QString();
    case ParamType::Integer: return 0;
    case ParamType::Boolean: return false;
    case ParamType::Decimal: return 0;
    case ParamType::Float: return 0.0;
    case ParamType::DateTime: return QVariant();
    }
    return QVariant();
}

}  // namespace

DataClass::DataClass(QString procedure, ServerLink* link) : procedure_(std::move(procedure)), link_(link) {}

DataClass::~DataClass() = default;

void DataClass::set(const QString& param, const QVariant& value)
{
    fields_.insert(field_key(param), value);
}

QVariant DataClass::get(const QString& param) const
{
    return fields_.value(field_key(param));
}

void DataClass::clear()
{
    fields_.clear();
}

void DataClass::map_field(const QString& param, const QString& column, bool key)
{
    mappings_.append({field_key(param), column, key});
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

bool DataClass::is_prepared() const
{
    return proc_ != nullptr;
}

QString DataClass::prepare()
{
    ServerLink* link = link_;
    if (!link && TDataModule1::instance())
        link = &TDataModule1::instance()->ADOConnection;
    if (!link)
        return QStringLiteral("沒有服務器連接");
    auto proc = std::make_unique<StoredProc>(*link, QString(), procedure_);
    DbError error;
    if (!proc->prepare(&error))
        return error.text;
    proc_ = std::move(proc);
    return QStringLiteral("1");
}

void DataClass::bind_fields(int operation)
{
    proc_->close();
    const auto signature = proc_->signature();
    const QString operation_key = field_key(operation_param_);
    for (const ProcParam& p : signature->params) {
        if (!p.is_sent())
            continue;
        const QString key = field_key(p.name);
        if (key == operation_key)
            proc_->set_value(p.name, operation);
        else
            proc_->set_value(p.name, fields_.contains(key) ? fields_.value(key) : empty_value(p));
    }
}

QString DataClass::save(int operation, RecordSet* list, QObject* window, bool show_messages)
{
    last_return_value_ = 0;
    if (!proc_) {
        if (window) {
            // Reported to the user by the preparation itself.
            if (!Tlinkserver_status::prepare_proc(window, proc_, true, procedure_, link_))
                return QString();
        } else {
            const QString prepared = prepare();
            if (prepared != QLatin1String("1"))
                return prepared;
        }
    }
    bind_fields(operation);
    if (window) {
        const QString failure = operation == op_delete ? delete_failed_ : save_failed_;
        if (!Tlinkserver_status::exec_proc(window, *proc_, failure))
            return QString();
    } else {
        DbError error;
        if (!proc_->exec_proc(&error))
            return error.text;
    }
    last_return_value_ = proc_->return_value();
    for (const Refusal& refusal : refusals_) {
        if (last_return_value_ == refusal.code) {
            if (show_messages && !refusal.message.isEmpty())
                seam::warning(window, refusal.message);
            return refusal.result;
        }
    }
    mirror(operation, list);
    return QStringLiteral("1");
}

void DataClass::mirror(int operation, RecordSet* list) const
{
    // The list only mirrors what the server has stored; it is never written
    // back from here.
    if (!list || !list->is_active())
        return;
    auto write_columns = [&](bool with_key) {
        for (const Mapping& m : mappings_) {
            if (m.column.isEmpty() || (m.key && !with_key) || list->field_index(m.column) < 0)
                continue;
            list->set_field(m.column, fields_.value(m.param));
        }
        if (!stamp_column_.isEmpty() && list->field_index(stamp_column_) >= 0)
            list->set_field(stamp_column_, app_now());
    };
    switch (operation) {
    case op_add:
        if (list->append()) {
            write_columns(true);
            if (!list->post())
                list->cancel();
        }
        break;
    case op_change:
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
    default:
        break;
    }
}
