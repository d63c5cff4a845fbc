#pragma once

// The list as a modal dialog: the toolbar, a read-only grid (DBEh) over one
// query (ADOQuery) and a search bar of four fields under it. The heir writes
// the query, fills search_fields, sets the radio captions and binds its
// buttons (新增, 修改, 刪除, 刷新 have no handler in the base). The search,
// the title-click sort, EXCEL, 選擇 and F3 work as in the list window
// (tabletoolfrm.h). Heirs that want no search hide Panel7 (or give it no
// height).

#include "dialogfrm.h"

#include <QList>
#include <QStringList>

class DataGrid;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class RecordSet;
class ServerLink;
class TBitBtn;

class TtabletoolDialog : public TdialogForm {
    Q_OBJECT
public:
    explicit TtabletoolDialog(QWidget* parent = nullptr);
    ~TtabletoolDialog() override;

    static constexpr int radio_count = 4;

    // The toolbar: Label106 "共          筆數據" and Label_count (red, bold,
    // "0"), both hidden; 新增, 保存 (hidden), 修改, 刪除, 打印 (hidden), 選擇
    // (hidden), 刷新, EXCEL, 關閉.
    QFrame* Panel4 = nullptr;
    QLabel* Label106 = nullptr;
    QLabel* Label_count = nullptr;
    TBitBtn* BitBtn_add = nullptr;
    TBitBtn* BitBtn_save = nullptr;
    TBitBtn* BitBtn_edit = nullptr;
    TBitBtn* BitBtn_delete = nullptr;
    TBitBtn* BitBtn_print = nullptr;
    TBitBtn* BitBtn_select = nullptr;
    TBitBtn* BitBtn_refresh = nullptr;
    TBitBtn* BitBtn_excel = nullptr;
    TBitBtn* BitBtn_close = nullptr;

    DataGrid* DBEh = nullptr;
    // The list, kept locally once read (the heir writes rows back itself).
    // FormShow() points ADOQuery_link at the server link of TDataModule1
    // (nullptr while there is no data module).
    RecordSet* ADOQuery = nullptr;
    ServerLink* ADOQuery_link = nullptr;

    // The search bar along the bottom: GroupBox1 "查詢" with Radio_1
    // (checked) to Radio_4, ComboBox_search and BitBtn_search "查詢".
    QFrame* Panel7 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QRadioButton* Radio_1 = nullptr;
    QRadioButton* Radio_2 = nullptr;
    QRadioButton* Radio_3 = nullptr;
    QRadioButton* Radio_4 = nullptr;
    QComboBox* ComboBox_search = nullptr;
    TBitBtn* BitBtn_search = nullptr;
    // 500 ms, stopped, no handler in the base.
    QTimer* Timer_excel = nullptr;

    // Item 0 for Radio_1 to item 3 for Radio_4; filled by the heir.
    QStringList search_fields;

    QList<QRadioButton*> radios() const;
    QString search_field() const;
    static bool not_in_history(const QString& text, const QComboBox* combo);
    static bool find_in_grid(QComboBox* combo, DataGrid* grid, const QString& field);

protected:
    // TdialogForm::FormShow(), then binds ADOQuery to the server link.
    void FormShow() override;
    // F3: when Panel7 is shown (and has height) and ComboBox_search is
    // enabled, the focus goes to ComboBox_search. Offered every key press
    // inside the dialog before the control with the focus; true when handled.
    virtual bool FormShortCut(const QKeyEvent& key);

    virtual void BitBtn_searchClick();
    void Radio_1Click();
    virtual void DBEhTitleClick(int column);
    virtual void BitBtn_excelClick();
    virtual void BitBtn_selectClick();
    void BitBtn_closeClick();

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
