/*
 * Shows the routes for the login station in an editable grid and sends them to the server one at a
 * time, always the current row. FormShow loads the rows and copies their values into saved_, keyed
 * by id. From then on saved_ holds the last known stored state: a successful save updates it,
 * cancel restores from it, and a row whose id is not in it is treated as never stored. Saving and
 * deleting share one Tcarpath, prepared when first needed.
 */
#include "path_setdlg.h"

#include "editgrid.h"
#include "linkstate.h"
#include "loginvalues.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "seam.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The editable fields, without the id. The values in saved_ are kept in this order and
// nbCancelClick writes them back by position, so every reader and writer of saved_ has to go
// through this list.
const QStringList route_fields{"pathno", "pathname", "licensep", "loc_code", "remark"};

}  // namespace

Tpath_setdialog::Tpath_setdialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("path_setdialog"));
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(620, 420);

    ADOQuery1 = make_control<RecordSet>(this, "ADOQuery1");
    auto* layout = new QVBoxLayout(Panel1);
    GroupBox1 = make_control<QGroupBox>(Panel1, "GroupBox1", QStringLiteral("當前所有路線"));
    layout->addWidget(GroupBox1);
    auto* inner = new QVBoxLayout(GroupBox1);
    DBGridEh1 = make_control<EditGrid>(GroupBox1, "DBGridEh1");
    DBGridEh1->set_record_set(ADOQuery1);
    DBGridEh1->set_columns({
        {QStringLiteral("pathno"), QStringLiteral("編號"), true, 70},
        {QStringLiteral("pathname"), QStringLiteral("路線名"), true, 120},
        {QStringLiteral("licensep"), QStringLiteral("車牌號"), true, 100},
        {QStringLiteral("loc_code"), QStringLiteral("站點"), true, 70},
        {QStringLiteral("remark"), QStringLiteral("備注"), true, 180},
    });
    DBGridEh1->set_read_only(false);
    inner->addWidget(DBGridEh1);
    DBNavigator1 = make_control<QWidget>(GroupBox1, "DBNavigator1");
    auto* row = new QHBoxLayout(DBNavigator1);
    row->setContentsMargins(0, 0, 0, 0);
    nbInsert = make_button(DBNavigator1, "nbInsert", QStringLiteral("+"));
    nbDelete = make_button(DBNavigator1, "nbDelete", QStringLiteral("-"));
    nbEdit = make_button(DBNavigator1, "nbEdit", QStringLiteral("▲"));
    nbPost = make_button(DBNavigator1, "nbPost", QStringLiteral("✓"));
    nbCancel = make_button(DBNavigator1, "nbCancel", QStringLiteral("✗"));
    nbInsert->setToolTip(QStringLiteral("插入"));
    nbDelete->setToolTip(QStringLiteral("刪除"));
    nbEdit->setToolTip(QStringLiteral("編輯"));
    nbPost->setToolTip(QStringLiteral("保存"));
    nbCancel->setToolTip(QStringLiteral("取消"));
    for (QPushButton* b : {nbInsert, nbDelete, nbEdit, nbPost, nbCancel})
        row->addWidget(b);
    row->addStretch(1);
    inner->addWidget(DBNavigator1);

    connect(nbInsert, &QPushButton::clicked, this, &Tpath_setdialog::nbInsertClick);
    connect(nbDelete, &QPushButton::clicked, this, &Tpath_setdialog::nbDeleteClick);
    connect(nbEdit, &QPushButton::clicked, this, &Tpath_setdialog::nbEditClick);
    connect(nbPost, &QPushButton::clicked, this, [this] { nbPostClick(); });
    connect(nbCancel, &QPushButton::clicked, this, &Tpath_setdialog::nbCancelClick);
}

Tpath_setdialog::~Tpath_setdialog() = default;

void Tpath_setdialog::FormShow()
{
    TdialogForm::FormShow();
    // Puts the dialog's centre on that of the parent's window: rect().center() is the offset from
    // the dialog's own corner to its middle. Without a parent the position is left alone.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr)
        move(main->geometry().center() - rect().center());
    // Cleared before the load, so that after a failed one no values of an earlier showing remain
    // to be restored.
    saved_.clear();
    if (!vehicles::open(this, ADOQuery1, vehicles::routes_query(login().login_station_code), text_no_link))
        return;
    for (int r = 0; r < ADOQuery1->record_count(); ++r) {
        QVariantList values;
        for (const QString& f : route_fields)
            values << ADOQuery1->value(r, f);
        saved_.insert(ADOQuery1->value(r, QStringLiteral("id")).toInt(), values);
    }
    ADOQuery1->first();
}

QVariantList Tpath_setdialog::row_values() const
{
    QVariantList values;
    for (const QString& f : route_fields)
        values << ADOQuery1->field(f);
    return values;
}

// Reads the id from the current row, so after an add it may be called only once the new id has
// been written there; otherwise the values would be filed under 0.
void Tpath_setdialog::keep_saved()
{
    saved_.insert(ADOQuery1->field(QStringLiteral("id")).toInt(), row_values());
}

void Tpath_setdialog::nbInsertClick()
{
    if (!ADOQuery1->is_active())
        return;
    // The blank row is posted to the record set at once, before anything is typed. It is added on
    // the server only when nbPostClick sends it.
    if (ADOQuery1->append() && ADOQuery1->post()) {
        DBGridEh1->set_read_only(false);
        DBGridEh1->setFocus(Qt::OtherFocusReason);
    }
}

void Tpath_setdialog::nbEditClick()
{
    DBGridEh1->set_read_only(false);
    DBGridEh1->setFocus(Qt::OtherFocusReason);
}

// Saves the current row. The result is empty when nothing was sent (no row, or a required field
// blank), the text from prepare when that failed, and otherwise the answer of save, where "1"
// means stored.
QString Tpath_setdialog::nbPostClick()
{
    if (!ADOQuery1->is_active() || ADOQuery1->is_empty())
        return {};
    const auto text_of = [this](const char* f) { return ADOQuery1->field(QLatin1String(f)).toString().trimmed(); };
    // Only the route name and the licence plate are required here. The texts are trimmed first, so
    // a field of spaces counts as blank.
    if (text_of("pathname").isEmpty() || text_of("licensep").isEmpty()) {
        seam::warning(this, text_empty);
        return {};
    }
    // Kept in path_ only after prepare has succeeded; after a failure path_ stays empty and the
    // next click tries again.
    if (!path_) {
        auto made = std::make_unique<Tcarpath>();
        const QString prepared = made->prepare();
        if (prepared != QLatin1String("1")) {
            if (handle_db_error(this, prepared))
                seam::error(this, text_failed + QLatin1Char('\n') + prepared);
            return prepared;
        }
        path_ = std::move(made);
    }
    const int id = ADOQuery1->field(QStringLiteral("id")).toInt();
    path_->id = id;
    path_->pathno = text_of("pathno");
    path_->pathname = text_of("pathname");
    path_->licensep = text_of("licensep");
    path_->loc_code = text_of("loc_code");
    path_->remark = text_of("remark");
    path_->operator_ = login().login_userid;
    // A null id reads as 0 through toInt, so a row with no id and one with id 0 are both sent as
    // an add; any other id is a change.
    const bool adding = ADOQuery1->field(QStringLiteral("id")).isNull() || id == 0;
    const QString result = path_->save(adding ? DataClass::op_add : DataClass::op_change, nullptr);
    if (result == QLatin1String("1")) {
        // The row shows what was stored: trimmed, and its new id.
        if (ADOQuery1->edit()) {
            ADOQuery1->set_field(QStringLiteral("id"), path_->id);
            for (const QString& f : route_fields)
                ADOQuery1->set_field(f, ADOQuery1->field(f).toString().trimmed());
            ADOQuery1->post();
        }
        // Comes after the row was rewritten, so saved_ gets the trimmed values and the final id.
        // When the save is refused this is not reached: the typed values stay in the grid and
        // cancel can still bring back the old ones.
        keep_saved();
        return result;
    }
    // The refusals with a known meaning are picked out first; only other results are passed to
    // handle_db_error as database failures.
    if (result == Tcarpath::result_gone)
        seam::warning(this, text_gone);
    else if (result == Tcarpath::result_not_own)
        seam::warning(this, text_not_own);
    else if (result == Tcarpath::result_exists)
        seam::warning(this, text_exists);
    else if (result == Tcarpath::result_no_station)
        seam::warning(this, text_no_station);
    else if (handle_db_error(this, result))
        show_db_failure(this, text_failed, result);
    return result;
}

// Undoes the edits of the current row only and asks the server nothing; edits in other rows stay
// as they are.
void Tpath_setdialog::nbCancelClick()
{
    if (!ADOQuery1->is_active() || ADOQuery1->is_empty())
        return;
    const QVariant id = ADOQuery1->field(QStringLiteral("id"));
    // No stored values exist to go back to, so the new row is dropped from the grid.
    if (id.isNull() || !saved_.contains(id.toInt())) {
        ADOQuery1->remove();
        return;
    }
    const QVariantList values = saved_.value(id.toInt());
    if (ADOQuery1->edit()) {
        for (int i = 0; i < route_fields.size(); ++i)
            ADOQuery1->set_field(route_fields.at(i), values.at(i));
        // Restores the values of the last load or save. A route loaded as "North", saved as "East"
        // and then typed over as "West" goes back to "East".
        ADOQuery1->post();
    }
}

void Tpath_setdialog::nbDeleteClick()
{
    if (!ADOQuery1->is_active() || ADOQuery1->is_empty())
        return;
    // No is the default button, and any answer but Yes leaves the row alone.
    if (seam::ask(this, text_ask_delete, seam::Yes | seam::No, seam::No) != seam::Yes)
        return;
    const QVariant id = ADOQuery1->field(QStringLiteral("id"));
    // A row that was never stored is removed from the grid alone, without a call to the server.
    if (id.isNull() || !saved_.contains(id.toInt())) {
        ADOQuery1->remove();
        return;
    }
    if (!path_) {
        auto made = std::make_unique<Tcarpath>();
        const QString prepared = made->prepare();
        if (prepared != QLatin1String("1")) {
            if (handle_db_error(this, prepared))
                seam::error(this, text_failed + QLatin1Char('\n') + prepared);
            return;
        }
        path_ = std::move(made);
    }
    // Only the id and the acting user are set for a delete; the other members may still hold the
    // values of an earlier save through the same object.
    path_->id = id.toInt();
    path_->operator_ = login().login_userid;
    const QString result = path_->save(DataClass::op_delete, nullptr);
    if (result == QLatin1String("1")) {
        // Both copies go together, and only after the server agreed. On a refusal or failure the
        // row and its saved values remain, so it can still be edited, restored or deleted again.
        saved_.remove(id.toInt());
        ADOQuery1->remove();
    } else if (result == Tcarpath::result_gone) {
        seam::warning(this, text_gone);
    } else if (result == Tcarpath::result_not_own) {
        seam::warning(this, text_not_own);
    } else if (handle_db_error(this, result)) {
        show_db_failure(this, text_failed, result);
    }
}
