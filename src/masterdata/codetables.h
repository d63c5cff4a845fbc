#pragma once

// The simple code tables - payment terms (cc), goods names (product), routes
// (hub), fee names (feelist), currencies (currency) and banks (banks) - are
// kept by one list dialog and one editor (codetabledlg.h, addcodetabledlg.h).
// What differs between the tables is written here once, as a description
// per table: its list, its editor fields, the rules applied when a field is
// left, the checks of a save in their order, and the few switches that set
// the tables apart. Beside them, the rules and the server reads the two
// windows share, testable without a window.

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace codetable {

// What leaving a field does to its text.
enum class LeaveRule {
    none,
    upper,            // upper-cased
    trim_upper,       // trimmed and upper-cased
    clear_when_taken  // add mode: emptied (focus back) when the code exists
};

enum class EditKind { text, number, flag };

struct Column {
    QString field;
    QString title;  // empty: the field name
    bool visible = true;
};

struct Field {
    QString field;
    QString caption;
    EditKind kind = EditKind::text;
    int decimals = -1;  // number edits; -1: the column's scale
    LeaveRule on_leaving = LeaveRule::none;
    // Shown, never written by the editor (a column the station may not
    // write).
    bool read_only = false;
};

struct Check {
    enum class Kind {
        empty,  // the field is empty (a text trimmed, a number NULL)
        taken   // the trimmed code exists already (without regard to case)
    };
    Kind kind = Kind::empty;
    QString field;
    QString text;
    bool add_only = false;
    // Title "提示" and the information icon instead of a warning.
    bool information = false;
};

struct Description {
    // The list dialog's objectName: the form name of its menu item.
    QString form_name;
    QString table;
    QString key;
    QString caption;
    QList<Column> columns;
    // Field names and the captions of their radios, in radio order.
    QStringList search_fields;
    QStringList search_captions;
    // Read the list through run_select with this subject (its messages on
    // failure) instead of open_table (its "打開數據表失敗！！！").
    QString select_subject;
    bool sort_first_column = true;
    bool excel = false;
    // The export reads the list again afterwards.
    bool reload_after_excel = false;
    bool refresh_reloads = true;

    QString editor_name;
    QString caption_add;
    QString caption_change;
    // In tab order; the first is the code.
    QList<Field> fields;
    QList<Check> checks;
    // cc, hub, currency: every save sets isserver by edited_isserver_state.
    bool sets_isserver = false;
    // The values of every new row the editor starts.
    QList<QPair<QString, QVariant>> new_row;
    // A post refused by the unique key shows this (%1: the row's code)
    // instead of the server's text; empty: the server's text.
    QString duplicate_text;
};

// Every table of the family, the bank list last.
const QList<Description>& descriptions();
// By the list dialog's form name, without regard to case; nullptr for none.
const Description* find(const QString& form_name);

// Applies a leave rule (clear_when_taken changes nothing here).
QString apply_rule(LeaveRule rule, const QString& text);
// The text cut to `size` characters as a varchar column of that size holds
// it (a size below 0 is no limit).
QString cut_to_size(const QString& text, int size);

// A text matched by LIKE as itself: "\", "%" and "_" escaped with "\".
QString like_literal(const QString& text);
// The count of the goods-name check on leaving the code: the rows whose no
// matches the bound code by ILIKE ... ESCAPE '\' (the code given through
// like_literal, so it matches as typed, without regard to case).
inline const QString product_count_sql =
    QStringLiteral("SELECT count(*) FROM product p WHERE p.no ILIKE ? ESCAPE '\\'");

// Whether a row of the description's table has the code in its key, without
// regard to case. nullopt when the check could not run (the caller lets the
// save go on: the server's unique key is the last guard).
std::optional<bool> code_taken(const QSqlDatabase& db, const Description& d, const QString& code);

}  // namespace codetable
