#pragma once

// The list as a modal dialog: the toolbar, a read-only grid (DBEh) over one
// query (ADOQuery) and a search bar of four fields under it. The heir writes
// the query, fills search_fields, sets the radio captions and binds its
// buttons (新增, 修改, 刪除, 刷新 have no handler in the base). The search,
// the title-click sort, EXCEL, 選擇 and F3 work as in the list window
// (tabletoolfrm.h). Heirs that want no search hide Panel7 (or give it no
// height).

#include "dialogfrm.h"
#include "listparts.h"

class TtabletoolDialog : public TdialogForm, public ListParts {
    Q_OBJECT
public:
    explicit TtabletoolDialog(QWidget* parent = nullptr);
    ~TtabletoolDialog() override;

    static constexpr int radio_count = 4;

protected:
    // The toolbar: 新增, 保存 (hidden), 修改, 刪除, 打印 (hidden), 選擇
    // (hidden), 刷新, EXCEL, 關閉, then Label106 and Label_count.
    QFrame* Panel4 = nullptr;
    TBitBtn* BitBtn_add = nullptr;
    TBitBtn* BitBtn_save = nullptr;
    TBitBtn* BitBtn_edit = nullptr;
    TBitBtn* BitBtn_delete = nullptr;
    TBitBtn* BitBtn_print = nullptr;
    TBitBtn* BitBtn_excel = nullptr;
    TBitBtn* BitBtn_close = nullptr;
    // The search bar along the bottom (ListParts), Radio_1 to Radio_4.
    QFrame* Panel7 = nullptr;

    // TdialogForm::FormShow(), then binds ADOQuery to the server link.
    void FormShow() override;
    // F3: when Panel7 is shown (and has height) and ComboBox_search is
    // enabled, the focus goes to ComboBox_search. Offered every key press
    // inside the dialog before the control with the focus; true when handled.
    virtual bool FormShortCut(const QKeyEvent& key);
    void BitBtn_closeClick();

    bool event(QEvent* event) override;
};
