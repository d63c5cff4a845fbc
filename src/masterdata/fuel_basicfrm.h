#pragma once

// The fuel-surcharge list "燃油費基本資料" (fuel_basicform), modal from the
// menu: every row of fuel with its period, percentage (燃油率), customer
// and route, sorted by the start date; one search choice, 燃油率. Edited in
// place like the simple code tables (codetabledlg.h): 新建 and 修改 run the
// editor (addfueldlg.h) over an appended row or the current one, 刪除 deletes
// the current row on the server after the question, 刷新 reads the table
// again; EXCEL is hidden.
//
// It is not a maintenance list of the edit mode: the buttons show all the
// same, and a double click or Enter on a row closes it.

#include "codetabledlg.h"

class Tfuel_basicform : public Tcodetablebasicdialog {
    Q_OBJECT
public:
    explicit Tfuel_basicform(QWidget* parent = nullptr);
    ~Tfuel_basicform() override;

protected:
    QDialog* make_editor(bool add_mode) override;
    void DBEhDblClick() override;
    bool DBEhKeyPress(QKeyEvent* key) override;
};
