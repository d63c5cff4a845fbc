#pragma once

// The international check dialog "提單檢核" / "提單修改": check dialog A
// without its customs item lines and without the quantity, declared value,
// country, postcode, contact and English address 1 fields, saving through
// its own procedure (Tinsertmani_inter). Reading, lookups, payment rules,
// pricing, the checks before a save, delete and the consignee book are A's.
//
// An existing waybill keeps what it holds in the fields this dialog lacks;
// a save of a waybill another workstation changed since it was read is
// refused as in A and the form keeps what the user typed.

#include "c_import_inter_checkdlg1.h"

#include <memory>

class Tinsertmani_inter;

class Tc_import_inter_checkdialog : public Tc_import_inter_checkdialog1 {
    Q_OBJECT
public:
    static inline const QString form_name = QStringLiteral("c_import_inter_checkdialog");
    static inline const QString design_caption = QStringLiteral("國際提單檢核");

    // true = check mode, false = modify mode.
    static Tc_import_inter_checkdialog* create_in_mode(bool check_mode, QWidget* parent = nullptr);
    ~Tc_import_inter_checkdialog() override;

    bool check_and_save() override;

protected:
    explicit Tc_import_inter_checkdialog(bool check_mode, QWidget* parent = nullptr);

    bool reads_item_lines() const override { return false; }
    int store_entry(const CheckAEntry& entry) override;
    // A customer found also fills the hidden sender and its phone; an empty
    // or unknown code keeps the focus.
    bool customer_enter() override;
    // The phone lookup runs on Enter in the phone edit, not in the consignee.
    bool enter_rule(QWidget* control) override;
    // Also the English company and the city.
    void consignee_found(const Tgetunifyno& found) override;

private:
    void drop_missing_fields();

    std::unique_ptr<Tinsertmani_inter> saver_;
};
