#pragma once

// st_kestrova_mark20051031: adds one contact-log note of a waybill (table
// mark, kind "3"). The fields are sent trimmed; the acting user goes in
// @operator, after the note's own parameters, so the server can refuse a
// user that does not exist and stamp the note with the user's id.
//
// A text wider than its parameter is refused before the call
// (too_wide_text()) instead of being cut on the way: the user keeps what
// was typed and shortens it.

#include "dataclass.h"

#include <QDateTime>
#include <QString>

class Ts_mark_note : public DataClass {
public:
    Ts_mark_note();

    // The widths of the procedure's texts.
    enum Width {
        jobno_width = 20,
        dialog_width = 300,
        answer_width = 300,
        status_width = 100,
        remark_width = 100,
        name_width = 20,
        clno_width = 20,
        operator_width = 20
    };

    QString jobno;
    QDateTime date;
    QString dialog;
    QString answer;
    QString status;
    QString remark;
    QString name;
    QString clno;
    QString operator_;

    // Which text is too wide for its parameter, in the order of the
    // dialog's boxes; empty when every one fits.
    enum class Field { none, jobno, clno, status, dialog, answer, remark, name };
    Field too_wide_field() const;
    // The warning for that field; empty for none.
    static QString too_wide_text(Field field);

    // Trims every text in place.
    void trim();

    // Sends the note as it stands; false with the reason in `error`.
    bool add(DbError* error);
};
