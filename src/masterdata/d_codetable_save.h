#pragma once

// The procedures through which the bank list and the currency list write
// their tables (codetables.h): kestrova_banks_save and
// kestrova_currency_save. A station may not write these tables itself: the
// server takes the acting user from the login session and checks his right
// to the list's menu item. Operation 1 (op_add) adds a row, 2 (op_change)
// changes it, 3 (op_delete) deletes it.
//
// The values sent are the row of the list being edited (take_row: its edit
// buffer, or the current row for a delete); what the server decides itself
// goes back into that row (give_row): a bank's balance, which no station
// ever sends, and a currency's isserver.
//
// Result texts of save_row():
//   "1"              saved;
//   result_taken     the code exists already (a rival station's row
//                    included: two adds of one code leave one row);
//   result_gone      no row of that code any more (change, delete);
//   result_no_code   no code;  result_no_value  no bank name, no rate;
//   anything else    the error's text, for the caller to show.

#include "dataclass.h"

#include <QString>
#include <QVariant>

#include <memory>

class Tcodetable_save : public DataClass {
public:
    // The server's return values.
    enum Answer { saved = 0, code_taken = 1, row_gone = 2, no_code = 3, no_value = 4 };

    static inline const QString result_saved = QStringLiteral("1");
    static inline const QString result_taken = QStringLiteral("2");
    static inline const QString result_gone = QStringLiteral("3");
    static inline const QString result_no_code = QStringLiteral("4");
    static inline const QString result_no_value = QStringLiteral("5");

    static inline const QString text_gone = QStringLiteral("此記錄已不存在，請重新刷新！！！");

    // The writer of a table whose rows go through a procedure; nullptr for
    // a table the list writes itself.
    static std::unique_ptr<Tcodetable_save> for_table(const QString& table);

    // The key field, and the field result_no_value is about.
    virtual QString code_field() const = 0;
    virtual QString value_field() const = 0;

    // Sends the current row of `rows` (its edit buffer while editing) as
    // `operator_id`.
    QString save_row(int operation, const RecordSet& rows, const QString& operator_id);
    // The values the server decided, into the row being edited.
    virtual void give_row(RecordSet& rows) const = 0;

protected:
    explicit Tcodetable_save(const QString& procedure);
    virtual void take_row(const RecordSet& rows) = 0;
    void add_refusals();

    QString operator_;
};

class Tbanks_save : public Tcodetable_save {
public:
    Tbanks_save();

    QString code_field() const override { return QStringLiteral("bank_no"); }
    QString value_field() const override { return QStringLiteral("bank_nam"); }
    void give_row(RecordSet& rows) const override;

    // The widths of banks' columns.
    enum Width { code_width = 20, name_width = 60, account_width = 30, operator_width = 20 };

    QString bank_no;
    QString bank_nam;
    QString bank_acc;
    QVariant balance;  // answered only

protected:
    void take_row(const RecordSet& rows) override;
};

class Tcurrency_save : public Tcodetable_save {
public:
    Tcurrency_save();

    QString code_field() const override { return QStringLiteral("cu_no"); }
    QString value_field() const override { return QStringLiteral("exch"); }
    void give_row(RecordSet& rows) const override;

    enum Width { code_width = 10, name_width = 30, operator_width = 20 };
    // numeric(12,4)
    static constexpr int rate_precision = 12;
    static constexpr int rate_scale = 4;

    QString cu_no;
    QString cu_name;
    QVariant exch;  // NULL when none was typed
    QString isserver;  // answered only

protected:
    void take_row(const RecordSet& rows) override;
};
