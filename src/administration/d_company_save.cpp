/*
 * Calls the server procedure that saves company columns and builds the text it takes. changes_of
 * compares the read and the current value of each column in JSON form; run() sends that text with
 * the network and the logged-in user. The caller must therefore set network and changes before
 * run().
 */
#include "d_company_save.h"

#include "decimal.h"
#include "loginvalues.h"
#include "recordset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The largest changes text: every column the dialogs edit, twice, even if
// each character had to be escaped. Never cut: a cut object would not parse.
constexpr int changes_size = 1 << 20;

QJsonValue json_value(const QVariant& value, FieldKind kind)
{
    if (!value.isValid() || value.isNull())
        return QJsonValue::Null;
    switch (kind) {
    case FieldKind::Boolean:
        return value.toBool();
    case FieldKind::Decimal:
    case FieldKind::Integer:
    case FieldKind::Float:
        // A number goes as text rather than as a JSON number, so that no digit is lost in a
        // double.
        if (const std::optional<Decimal> d = Decimal::from_variant(value))
            return d->to_string();
        return value.toString();
    default:
        return value.toString();
    }
}

}  // namespace

Tcompany_save::Tcompany_save(ServerLink* link) : DataClass(QStringLiteral("st_kestrova_company_save;1"), link)
{
    text("@operator", operator_, 20);
    text("@network", network, 20);
    text("@changes", changes, changes_size);
}

std::optional<int> Tcompany_save::run(DbError* error)
{
    operator_ = login().login_userid;
    if (!call(error))
        return std::nullopt;
    return last_return_value();
}

QString Tcompany_save::changes_of(const RecordSet& row)
{
    QJsonObject changed;
    const QList<FieldDef>& fields = row.fields();
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef& f = fields.at(i);
        const QVariant now = row.field(i);
        const QVariant before = row.old_value(f.name);
        const QJsonValue now_json = json_value(now, f.kind);
        const QJsonValue before_json = json_value(before, f.kind);
        // Changing cname from "A" to "B" yields {"cname":["A","B"]}. NULL and an empty text differ
        // here, as null and "" are different JSON values.
        if (now_json == before_json)
            continue;
        changed.insert(f.name.toLower(), QJsonArray{before_json, now_json});
    }
    return QString::fromUtf8(QJsonDocument(changed).toJson(QJsonDocument::Compact));
}
