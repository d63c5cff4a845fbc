#pragma once

// 收件入庫刪除: takes back receivings booked on the server. The clerk finds
// the received waybills by the time and operator of the receiving or by
// number and deletes one at a time; the server refuses once another station
// has scanned the waybill.

#include "toolcommonfrm.h"

class DataGrid;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class RecordSet;
class TEdit_new;
class Tdeleteaddress;
class tdateTimePicker_new;

class Ts_address_deleteform : public TtoolcommonForm {
    Q_OBJECT
public:
    explicit Ts_address_deleteform(QWidget* parent = nullptr);
    ~Ts_address_deleteform() override;

    static inline const QString caption = QStringLiteral("收件入庫刪除");

    QTabWidget* PageControl1 = nullptr;
    tdateTimePicker_new* DateTime_1 = nullptr;
    tdateTimePicker_new* Time1 = nullptr;
    tdateTimePicker_new* DateTime_2 = nullptr;
    tdateTimePicker_new* Time2 = nullptr;
    TEdit_new* Edit_operator = nullptr;
    QToolButton* SpeedButton_operator = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn_query = nullptr;
    QPushButton* BitBtn_close1 = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    RecordSet* ADOQuery = nullptr;

    // The chosen operator.
    QString operator_id;
    QString operator_name;

    // The search of the active tab.
    void query_click();
    void delete_click();
    // The operator lookup (list kind 2); true when a user was chosen.
    bool pick_operator();

protected:
    void FormShow() override;
    bool FormShortCut(const QKeyEvent& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void operator_exit();
    void show_count(int rows);
    bool run_query(const QString& sql, const QVariantList& values);

    Tdeleteaddress* delete_ = nullptr;
};
