#pragma once

// The pattern of the small per-procedure classes through which forms save a
// record: one field per procedure parameter, the operation code in
// "@addorupdate", the return value mapped to a short result text, and an
// accepted change mirrored into the caller's list.
//
// A subclass names its procedure, declares which parameters carry which list
// column (and which is the key), and lists its refusal codes. The form fills
// the fields and calls save():
//   "1"            saved (and mirrored into the list);
//   a refusal text such as "2" or "3" (its message shown when asked);
//   ""             the failure was already shown to the user (the window's
//                  style: preparation or the call failed and was reported);
//   anything else  the error text, for the caller to show (no window given).
//
// Every parameter is sent on every save — a field that was not set goes as
// empty text, 0, false or NULL — so nothing of an earlier save leaks into the
// next one.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QObject;
class RecordSet;
class ServerLink;
class StoredProc;

class DataClass {
public:
    enum Operation { op_add = 1, op_change = 2, op_delete = 3 };

    explicit DataClass(QString procedure, ServerLink* link = nullptr);
    virtual ~DataClass();
    DataClass(const DataClass&) = delete;
    DataClass& operator=(const DataClass&) = delete;

    // Fields, by parameter name ("@" optional, any case).
    void set(const QString& param, const QVariant& value);
    QVariant get(const QString& param) const;
    // Every field back to unset.
    void clear();

    // Prepares now (the older style, called when the form is shown): "1" or
    // the error text. save() prepares by itself when needed.
    QString prepare();
    bool is_prepared() const;

    // `list` may be nullptr or closed: nothing is mirrored then. With a
    // window the failures are reported to the user (warning texts by
    // operation) and refusal messages are shown when `show_messages` is set.
    QString save(int operation, RecordSet* list, QObject* window = nullptr, bool show_messages = false);

    int last_return_value() const { return last_return_value_; }
    const QString& procedure() const { return procedure_; }

protected:
    // `column` is the list column the parameter carries (empty: none).
    void map_field(const QString& param, const QString& column, bool key = false);
    // Tested in the order added: a return value `code` gives `result`, and
    // `message` when messages are shown.
    void add_refusal(int code, const QString& result, const QString& message = {});
    // Warnings when the call fails (window style): for add/change, for delete.
    void set_failure_texts(const QString& save_failed, const QString& delete_failed);
    // The list's stamp column set to the current date-time on add and change.
    void set_stamp_column(const QString& column) { stamp_column_ = column; }
    // The operation parameter, "@addorupdate" unless a procedure names it
    // otherwise.
    void set_operation_param(const QString& param) { operation_param_ = param; }

private:
    struct Mapping {
        QString param;
        QString column;
        bool key = false;
    };
    struct Refusal {
        int code;
        QString result;
        QString message;
    };

    void bind_fields(int operation);
    void mirror(int operation, RecordSet* list) const;

    const QString procedure_;
    ServerLink* link_;
    std::unique_ptr<StoredProc> proc_;
    QVariantMap fields_;  // keys: parameter names without "@", lower-case
    QList<Mapping> mappings_;
    QList<Refusal> refusals_;
    QString save_failed_;
    QString delete_failed_;
    QString stamp_column_ = QStringLiteral("update_date");
    QString operation_param_ = QStringLiteral("@addorupdate");
    int last_return_value_ = 0;
};
