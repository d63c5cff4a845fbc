/*
 * Holds one contact-log note, checks its widths and sends it to the stored procedure. The steps
 * are separate, and add() does neither of the others: a caller runs trim(), then too_wide_field(),
 * and calls add() only when no field is reported. Trimming first keeps outer blanks from counting
 * towards a width.
 */
#include "d_mark.h"

Ts_mark_note::Ts_mark_note() : DataClass(QStringLiteral("st_kestrova_mark20051031;1"))
{
    text("@jobno", jobno, jobno_width);
    datetime("@date", date);
    text("@dialog", dialog, dialog_width);
    text("@answer", answer, answer_width);
    text("@status", status, status_width);
    text("@remark", remark, remark_width);
    text("@name", name, name_width);
    text("@clno", clno, clno_width);
    text("@operator", operator_, operator_width);
}

// Reports the first field over its width and stops there, so a user with several long texts meets
// them one at a time. A jobno of 20 fits and one of 21 is reported. size() counts UTF-16 units, so
// a rare character outside the basic plane counts as two.
Ts_mark_note::Field Ts_mark_note::too_wide_field() const
{
    if (jobno.size() > jobno_width)
        return Field::jobno;
    if (clno.size() > clno_width)
        return Field::clno;
    if (status.size() > status_width)
        return Field::status;
    if (dialog.size() > dialog_width)
        return Field::dialog;
    if (answer.size() > answer_width)
        return Field::answer;
    if (remark.size() > remark_width)
        return Field::remark;
    if (name.size() > name_width)
        return Field::name;
    return Field::none;
}

QString Ts_mark_note::too_wide_text(Field field)
{
    switch (field) {
    case Field::none:
        return {};
    case Field::jobno:
        return QStringLiteral("運單號碼不能超過%1個字！！！").arg(int(jobno_width));
    case Field::clno:
        return QStringLiteral("客戶名稱不能超過%1個字！！！").arg(int(clno_width));
    case Field::status:
        return QStringLiteral("狀態不能超過%1個字！！！").arg(int(status_width));
    case Field::dialog:
        return QStringLiteral("問題內容不能超過%1個字！！！").arg(int(dialog_width));
    case Field::answer:
        return QStringLiteral("處理說明不能超過%1個字！！！").arg(int(answer_width));
    case Field::remark:
        return QStringLiteral("備注不能超過%1個字！！！").arg(int(remark_width));
    case Field::name:
        return QStringLiteral("受理人不能超過%1個字！！！").arg(int(name_width));
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return {};
}

void Ts_mark_note::trim()
{
    // The list holds pointers so that the members themselves change; looping over values would
    // trim copies.
    for (QString* t : {&jobno, &dialog, &answer, &status, &remark, &name, &clno, &operator_})
        *t = t->trimmed();
}

bool Ts_mark_note::add(DbError* error)
{
    return call(error);
}
