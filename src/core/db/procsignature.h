#pragma once

// The parameter list of a server procedure. Each procedure's is written once,
// by its data class (dataclass.h); the server is not asked: names, types,
// sizes, directions and order come from here.

#include <QList>
#include <QString>


enum class ParamType { Text, Integer, Boolean, DateTime, Decimal, Float };
// The server type a value of the kind is cast to in a call.
QString sql_type_name(ParamType type);
enum class ParamDirection { Input, InputOutput, Output, ReturnValue };

struct ProcParam {
    QString name;  // as the procedure names it, with "@"
    ParamType type = ParamType::Text;
    int size = 0;  // characters of a text
    int precision = 0;
    int scale = 0;
    ParamDirection direction = ParamDirection::Input;

    bool is_sent() const { return direction == ParamDirection::Input || direction == ParamDirection::InputOutput; }
};

struct ProcSignature {
    QString function;  // normalised name of the server function
    QList<ProcParam> params;  // "@RETURN_VALUE" first
    int row_sets = 0;  // cursors the function opens, after its outputs

    int index_of(const QString& name) const;  // "@" optional, any case
};

// "dbo.St_Kestrova_X  ;1" -> "st_kestrova_x": without the group number, the
// owner prefix and blanks, lower-case.
QString normalise_procedure_name(const QString& name);

// Builders that keep the tables of signatures short.
namespace sig {
ProcParam ret(const QString& name = QStringLiteral("@RETURN_VALUE"));
ProcParam text(const QString& name, int size, ParamDirection dir = ParamDirection::Input);
ProcParam integer(const QString& name, ParamDirection dir = ParamDirection::Input);
ProcParam boolean(const QString& name, ParamDirection dir = ParamDirection::Input);
ProcParam datetime(const QString& name, ParamDirection dir = ParamDirection::Input);
ProcParam decimal(const QString& name, int precision, int scale, ParamDirection dir = ParamDirection::Input);
ProcParam float8(const QString& name, ParamDirection dir = ParamDirection::Input);
// "@c1".."@cN" texts of `size` and "@n1".."@nM" decimals (9,2).
QList<ProcParam> spares(int texts, int numbers, int text_size = 50);
}  // namespace sig
