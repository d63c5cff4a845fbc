#pragma once

// "批量資料修改": the new flight number and master waybill number for every
// line of the customs detail list. A ticked box enables its field; leaving
// a field upper-cases, trims and checks it against its format rule
// (FLIGHT_NO, FLIGHT_MANINO). "修改" checks the fields and hands them to
// the list, which asks and runs the change; the dialog stays open.
//
// Controls: CheckBox_flightno "航 班 號" + Edit_flight_no,
// CheckBox_flight_manino "提單主號" + Edit_flight_manino, BitBtn_update
// "修改", BitBtn_cancel "取消".

#include "dialogfrm.h"

#include <functional>

class QCheckBox;
class QLineEdit;

class Tc_cocustom_updatedialog : public TdialogForm {
    Q_OBJECT
public:
    // `change` runs the change with the two texts (an unticked box gives an
    // empty text).
    using Change = std::function<void(const QString& flight_no, const QString& manino)>;
    explicit Tc_cocustom_updatedialog(Change change, QWidget* parent = nullptr);
    ~Tc_cocustom_updatedialog() override;

    static inline const QString text_bad_flight = QStringLiteral("航班班次非法？");
    static inline const QString text_bad_manino = QStringLiteral("提單主號非法？");
    static inline const QString text_no_flight = QStringLiteral("請填寫要修改的航班號！！！");
    static inline const QString text_no_manino = QStringLiteral("請填寫要修改的提單主號！！！");
    static inline const QString text_nothing = QStringLiteral("沒有要修改的內容！！！");

    void BitBtn_updateClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QCheckBox* CheckBox_flightno = nullptr;
    QLineEdit* Edit_flight_no = nullptr;
    QCheckBox* CheckBox_flight_manino = nullptr;
    QLineEdit* Edit_flight_manino = nullptr;
    QPushButton* BitBtn_update = nullptr;
    QPushButton* BitBtn_cancel = nullptr;

private:
    void toggled(QCheckBox* box, QLineEdit* edit, bool on);
    void field_left(QLineEdit* edit);

    Change change_;
};
