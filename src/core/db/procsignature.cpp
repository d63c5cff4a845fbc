/*
 * Builds and searches the parameter lists of server procedures. The sig builders fill each entry
 * in the field order of ProcParam, with zero for a size, precision or scale its type does not use.
 * index_of finds an entry by name, and the other two functions give names and types in the
 * server's spelling.
 */
#include "procsignature.h"


int ProcSignature::index_of(const QString& name) const
{
    // Stored names lose their first character unchecked, so each must begin with "@": "C1" and
    // "@C1" both find "@c1".
    const QStringView wanted = QStringView(name).startsWith(QLatin1Char('@')) ? QStringView(name).mid(1) : QStringView(name);
    for (int i = 0; i < params.size(); ++i) {
        if (QStringView(params.at(i).name).mid(1).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString normalise_procedure_name(const QString& name)
{
    QString n = name;
    const qsizetype group = n.indexOf(QLatin1Char(';'));
    if (group >= 0)
        n.truncate(group);
    // Blanks and capitals go before the case-sensitive prefix test, so "DBO . Foo;2" still ends as
    // "foo".
    n.remove(QLatin1Char(' '));
    n = n.toLower();
    if (n.startsWith(QLatin1String("dbo.")))
        n.remove(0, 4);
    return n;
}

namespace sig {

ProcParam ret(const QString& name)
{
    // With this direction is_sent() is false.
    return {name, ParamType::Integer, 0, 0, 0, ParamDirection::ReturnValue};
}
ProcParam text(const QString& name, int size, ParamDirection dir)
{
    return {name, ParamType::Text, size, 0, 0, dir};
}
ProcParam integer(const QString& name, ParamDirection dir)
{
    return {name, ParamType::Integer, 0, 0, 0, dir};
}
ProcParam boolean(const QString& name, ParamDirection dir)
{
    return {name, ParamType::Boolean, 0, 0, 0, dir};
}
ProcParam datetime(const QString& name, ParamDirection dir)
{
    return {name, ParamType::DateTime, 0, 0, 0, dir};
}
ProcParam decimal(const QString& name, int precision, int scale, ParamDirection dir)
{
    return {name, ParamType::Decimal, 0, precision, scale, dir};
}
ProcParam float8(const QString& name, ParamDirection dir)
{
    return {name, ParamType::Float, 0, 0, 0, dir};
}
QList<ProcParam> spares(int texts, int numbers, int text_size)
{
    QList<ProcParam> list;
    // Texts precede numbers: spares(2, 1) gives @c1, @c2, @n1; a zero count adds none.
    for (int i = 1; i <= texts; ++i)
        list.append(text(QStringLiteral("@c%1").arg(i), text_size));
    for (int i = 1; i <= numbers; ++i)
        list.append(decimal(QStringLiteral("@n%1").arg(i), 9, 2));
    return list;
}

}  // namespace sig

QString sql_type_name(ParamType type)
{
    switch (type) {
    case ParamType::Text: return QStringLiteral("varchar");
    case ParamType::Integer: return QStringLiteral("integer");
    case ParamType::Boolean: return QStringLiteral("boolean");
    case ParamType::DateTime: return QStringLiteral("timestamp");
    case ParamType::Decimal: return QStringLiteral("numeric");
    case ParamType::Float: return QStringLiteral("float8");
    }
    // Reached only by a value outside the enumerators.
    return QStringLiteral("varchar");
}
