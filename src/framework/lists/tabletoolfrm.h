#pragma once

// The list window: a read-only grid (DBEh) over one server query (ADOQuery)
// under the toolbar, a search bar under the grid, sorting by a click on a
// column title, deletion of the current row, Excel export and the column
// chooser, and F3 to the search box.
//
// The heir writes the query, fills search_fields, sets the radio captions
// and binds 新增, 修改 and its other buttons. Its FormShow() calls this one
// first and then opens the list:
//     ADOQuery->open_query(ADOQuery_link->database(&error), sql, values, &error)
// The search: radio button n picks item n of search_fields; 查詢 or Enter in
// ComboBox_search runs the history search of gridsearch.h on DBEh.

#include "listparts.h"
#include "toolcommonfrm.h"

class TtabletoolForm : public TtoolcommonForm, public ListParts {
    Q_OBJECT
public:
    explicit TtabletoolForm(QWidget* parent = nullptr);
    ~TtabletoolForm() override;

    static constexpr int radio_count = 7;

protected:
    // The search bar along the bottom (ListParts) with Radio_1 to Radio_7. An
    // heir that wants no search hides Panel2.
    QFrame* Panel2 = nullptr;
    QRadioButton* Radio_5 = nullptr;
    QRadioButton* Radio_6 = nullptr;
    QRadioButton* Radio_7 = nullptr;
    // Thin framing panels left, bottom and right of the grid.
    QFrame* Panel4 = nullptr;
    QFrame* Panel6 = nullptr;
    QFrame* Panel7 = nullptr;

    // TtoolcommonForm::FormShow(), then binds ADOQuery to the server link.
    void FormShow() override;
    // TtoolcommonForm::FormShortCut(); then F3: when Panel2 is shown and
    // ComboBox_search enabled, the focus goes to ComboBox_search.
    bool FormShortCut(const QKeyEvent& key) override;

    // When the list is open and has rows: asks "你真的要刪除這條記錄嘛！！！"
    // and deletes the current row on Yes (confirm_delete_row). Heirs that
    // delete through a server procedure replace it.
    virtual void BitBtn_deleteClick();
};
