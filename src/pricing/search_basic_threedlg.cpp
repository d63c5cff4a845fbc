/*
 * Lets the user pick destinations and stores them one at a time through the owning window. The
 * button, a double click and the grid's key handler all end in BitBtn_okClick(), which makes each
 * chosen row current and calls put_current(). That method asks the window to save the row and
 * drops it from the list on success, so the list shrinks while it is being walked.
 */
#include "search_basic_threedlg.h"

#include "bitbtn.h"
#include "datagrid.h"
#include "namedcontrol.h"
#include "o_hub_areafrm.h"
#include "recordset.h"
#include "recordsettools.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLayout>
#include <QRadioButton>
#include <QSet>

Tsearch_basic_threedialog::Tsearch_basic_threedialog(To_hub_areaform* form, RecordSet* list, const QString& scheme_,
                                                     const QString& area_)
    : Tbasicdialog(false, 0, form), scheme(scheme_), area(area_), form_(form), list_(list)
{
    setObjectName(QStringLiteral("search_basic_threedialog"));
    setWindowTitle(caption);

    DBEh->set_record_set(list_);
    DBEh->set_columns({{QStringLiteral("stano"), QStringLiteral("目的代號"), true, 90},
                       {QStringLiteral("station"), QStringLiteral("目的地"), true, 150},
                       {QStringLiteral("state"), QStringLiteral("省份"), true, 100}});
    DBEh->setSelectionMode(QAbstractItemView::ExtendedSelection);
    search_fields = QStringList{"stano", "station", "state"};
    Radio_11->setText(QStringLiteral("目的代號"));
    Radio_12->setText(QStringLiteral("目 的 地"));
    Radio_13->setText(QStringLiteral("省    份"));
    Radio_14->hide();
    Radio_15->hide();
    BitBtn_search->hide();

    BitBtn_ok = make_button<TBitBtn>(Panel7, "BitBtn_ok", QStringLiteral("確定"));
    BitBtn_cancel = make_button<TBitBtn>(Panel7, "BitBtn_cancel", QStringLiteral("取消"));
    // The height limits are lifted so that the new layout can size the panel around the two
    // buttons.
    Panel7->setMinimumHeight(0);
    Panel7->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* buttons = new QHBoxLayout(Panel7);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_ok);
    buttons->addWidget(BitBtn_cancel);
    connect(BitBtn_ok, &QPushButton::clicked, this, &Tsearch_basic_threedialog::BitBtn_okClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, [this] { reject(); });
}

// list_ is a plain pointer and is not deleted here; form_ is a QPointer and turns null if the
// window is destroyed first.
Tsearch_basic_threedialog::~Tsearch_basic_threedialog() = default;

void Tsearch_basic_threedialog::FormShow()
{
    Tbasicdialog::FormShow();
    ComboBox_search->setFocus(Qt::OtherFocusReason);
}

void Tsearch_basic_threedialog::DBEhDblClick()
{
    Tbasicdialog::DBEhDblClick();
    BitBtn_okClick();
}

bool Tsearch_basic_threedialog::DBEhKeyPress(QKeyEvent* key)
{
    // The base class decides which keys count; when it returns false, nothing is stored.
    if (!Tbasicdialog::DBEhKeyPress(key))
        return false;
    BitBtn_okClick();
    return true;
}

bool Tsearch_basic_threedialog::put_current()
{
    if (!form_ || !list_ || list_->current() < 0)
        return false;
    const QString result = form_->save_area_dest(this, DataClass::op_add, scheme, area,
                                                 list_->field(QStringLiteral("stano")).toString(),
                                                 list_->field(QStringLiteral("station")).toString());
    // Only the answer "1" counts as stored; after anything else the row stays in the list.
    if (result != QLatin1String("1"))
        return false;
    // Only the picker's copy: the next row becomes current.
    UnboundEdits in_memory(list_);
    list_->remove();
    return true;
}

void Tsearch_basic_threedialog::BitBtn_okClick()
{
    if (!list_ || !list_->is_active() || list_->is_empty())
        return;
    // The selection as codes: rows leave the list while it is walked.
    QSet<QString> chosen;
    const int code = list_->field_index(QStringLiteral("stano"));
    if (QItemSelectionModel* selection = DBEh->selectionModel()) {
        for (const QModelIndex& index : selection->selectedRows())
            chosen.insert(list_->value(index.row(), code).toString());
    }
    // With nothing selected the result of put_current() is ignored, so the dialog closes even
    // after a refusal.
    if (chosen.isEmpty()) {
        put_current();
        accept();
        return;
    }
    int row = 0;
    // The index moves on only past rows that are not chosen. With A, B, C and A and C chosen,
    // storing A brings B to row 0; B is skipped and C is found at row 1. Rows sharing a chosen
    // code are stored too.
    while (row < list_->record_count()) {
        if (!chosen.contains(list_->value(row, code).toString())) {
            ++row;
            continue;
        }
        list_->set_current(row);
        // Rows stored before the refusal stay in the area and are already gone from the list.
        if (!put_current())
            return;
    }
    accept();
}
