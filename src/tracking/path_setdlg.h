#pragma once

// "車輛路線": the routes of the user's station (carpath), edited in a grid
// with a navigator. Each route is written through the route procedure
// (vehicles.h), which checks that the station is the acting user's.
//
// Controls: GroupBox1 "當前所有路線" with DBGridEh1 (columns pathno 編號,
// pathname 路線名, licensep 車牌號, loc_code 站點, remark 備注) over ADOQuery1,
// and DBNavigator1 with nbInsert (a new row), nbDelete (after a question,
// the current route deleted on the server), nbEdit (the grid takes edits),
// nbPost (the current row saved on the server) and nbCancel (the current
// row back to what the server holds; a new row unsaved goes).

#include "dialogfrm.h"
#include "vehicles.h"

#include <QHash>
#include <QVariantList>
#include <memory>

class EditGrid;
class QGroupBox;
class QPushButton;
class RecordSet;

class Tpath_setdialog : public TdialogForm {
    Q_OBJECT
public:
    explicit Tpath_setdialog(QWidget* parent = nullptr);
    ~Tpath_setdialog() override;

    static inline const QString caption = QStringLiteral("車輛路線");
    static inline const QString text_no_link = QStringLiteral("無法連接到服務器2！！！");
    static inline const QString text_ask_delete = QStringLiteral("你真的要刪除這條路線嗎？");
    static inline const QString text_empty = QStringLiteral("路線名和車牌號不能為空！！！");
    static inline const QString text_gone = QStringLiteral("此路線已經不存在，請刷新！！！");
    static inline const QString text_not_own = QStringLiteral("不能修改其它站點的路線！！！");
    static inline const QString text_exists = QStringLiteral("此站點已有這條路線！！！");
    static inline const QString text_no_station = QStringLiteral("站點不存在！！！");
    static inline const QString text_failed = QStringLiteral("保存失敗！！！");

    RecordSet* ADOQuery1 = nullptr;

    void nbInsertClick();
    void nbDeleteClick();
    void nbEditClick();
    // "1" saved, else the refusal or error shown.
    QString nbPostClick();
    void nbCancelClick();

protected:
    QGroupBox* GroupBox1 = nullptr;
    EditGrid* DBGridEh1 = nullptr;
    QWidget* DBNavigator1 = nullptr;
    QPushButton* nbInsert = nullptr;
    QPushButton* nbDelete = nullptr;
    QPushButton* nbEdit = nullptr;
    QPushButton* nbPost = nullptr;
    QPushButton* nbCancel = nullptr;

    void FormShow() override;

private:
    QVariantList row_values() const;
    void keep_saved();
    std::unique_ptr<Tcarpath> path_;
    // What the server holds of each listed route, by id.
    QHash<int, QVariantList> saved_;
};
