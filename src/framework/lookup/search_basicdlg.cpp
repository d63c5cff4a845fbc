/*
 * Builds the lookup dialog for one list kind, searches its list while the user types and hands
 * over the chosen row. The list kind selects a query of the data module, which bind_lookup_kind()
 * opens from the local cache or reuses with its filter set again. LookupSearch keeps upper-cased
 * keys of one field so that a keystroke need not read the rows again; incremental_search() sorts
 * the grid, asks it for a row and moves there. A double click or Enter in the grid goes through
 * return_choice() and then closes the dialog.
 */
#include "search_basicdlg.h"
#include "bitbtn.h"
#include "datagrid.h"
#include "datamodule_m.h"
#include "filter.h"
#include "formparts.h"
#include "gridcolumns.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookupreturn.h"
#include "recordset.h"


#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

QPointer<Tsearch_basicdialog> search_basicdialog;

namespace {

// The columns, the search and the returned choice use these two field names for every list kind,
// so each bound query has to provide both.
const QString name_field = QStringLiteral("station");
const QString code_field = QStringLiteral("stano");

// Masks out the keypad flag, so both Enter keys count, while Enter with Ctrl, Shift or Alt does
// not.
bool is_enter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

// --- List kinds -----------------------------------------------------------------------

const std::vector<LookupKind>& lookup_kinds()
{
    // kind, caption, query, cache, filter, name title, code title, open as is,
    // by login station, several rows selectable
    static const std::vector<LookupKind> kinds = {
        {1, "站點資料", "ADOQuery_stat1", "stat", "", "站點", "站點代號", true, false, false},
        {2, "操作員資料", "ADOQuery_operator2", "staff", "", "操作員", "操作員代號", false, true, false},
        {3, "外務員資料", "ADOQuery_sector3", "sector", "", "外務員", "外務員代號", false, false, false},
        {5, "目的地資料", "ADOQuery_dest5", "dest", "", "目的地", "目的地代號", true, false, false},
        {8, "交貨方資料", "ADOQuery_ctrno8", "cust_sector", "", "名稱", "代號", false, false, true},
        {9, "代理資料", "ADOQuery_agent9", "cust", "isagent=true", "名稱", "代號", false, false, false},
        {10, "客戶資料", "ADOQuery_agent10", "cust", "", "客戶名稱", "客戶代號", false, false, false},
        {11, "品名資料", "ADOQuery_product11", "product", "", "品名", "品名代號", false, false, false},
        {14, "直屬站點資料", "ADOQuery_stat14", "stat_cw", "((stattype='0') or (stattype='1') or (stattype='4')) ",
         "站點", "站點代號", true, false, false},
        {15, "代理站點資料", "ADOQuery_stat15", "stat_cw", "stattype='3' ", "站點", "站點代號", true, false, false},
        {16, "路線資料", "ADOQuery_hub16", "hub", "", "路線", "路線代號", false, false, false},
        {17, "應收應付科目", "ADOQuery_arded17", "arded", "", "科目名稱", "科目代號", false, false, false},
        {18, "區域資料", "ADOQuery_area18", "area", "", "區域名稱", "區域代號", false, false, false},
        {21, "會計資料", "ADOQuery_feelist21", "feelist", "", "會計科目", "科目代號", false, false, false},
        {22, "應收應付科目", "ADOQuery_arded22", "arded", "way=false", "科目名稱", "科目代號", false, false, false},
        {27, "財務中心站點資料", "ADOQuery_stat_m7", "stat", "stattype='2'", "站點", "站點代號", false, false, true},
        {33, "業務員資料", "ADOQuery_sector33", "sector", "group='業務' ", "業務員", "業務代號", false, false, false},
    };
    return kinds;
}

// Gives nullptr for a number that is not in the table, such as 4. The table is static, so the
// pointer stays valid after the call.
const LookupKind* lookup_kind(int kind)
{
    const auto& kinds = lookup_kinds();
    const auto it = std::find_if(kinds.begin(), kinds.end(), [kind](const LookupKind& k) { return k.kind == kind; });
    return it == kinds.end() ? nullptr : &*it;
}

// Returns nullptr without a module or a matching query; otherwise the query, which may still be
// closed. Kind 9 shows both paths: a closed query is opened with "isagent=true" and returned at
// once, while one already open has its old filter cleared and the same text set again. Kind 1
// returns an open query untouched.
RecordSet* bind_lookup_kind(TDataModule_m* module, const LookupKind& kind)
{
    if (!module)
        return nullptr;
    RecordSet* query = nullptr;
    const QString query_name = QString::fromLatin1(kind.query);
    for (RecordSet* q : module->cache_queries())
        if (q->objectName() == query_name)
            query = q;
    if (!query)
        return nullptr;

    const QString filter = QString::fromUtf8(kind.filter);
    if (query->is_active()) {
        if (kind.open_as_is)
            return query;
        // Needed for kinds without a filter, such as 3: nothing below sets one for them, so a
        // filter left by an earlier use would go on hiding rows.
        query->clear_filter();
    } else {
        // A missing file leaves the query closed: the list is empty.
        if (!open_local_cache(query, QString::fromLatin1(kind.cache), filter))
            return query;
        if (!kind.by_login_station)
            return query;
    }
    // Also reached right after opening, because the login station is not part of the filter text
    // given to the cache. It takes precedence over the kind's own filter.
    if (kind.by_login_station)
        // The station code is a value, so it is compared as one and never
        // spliced into a filter text.
        query->set_filter(Filter::eq(QStringLiteral("ns_code"), login().login_station_code));
    else if (!filter.isEmpty())
        query->set_filter_text(filter);
    return query;
}

// --- The search --------------------------------------------------------------------------

LookupSearch::LookupSearch(QObject* parent) : QObject(parent) {}

void LookupSearch::set_record_set(RecordSet* rows)
{
    // Cuts the former list off, so that its changes no longer discard keys built for the new one.
    if (rows_)
        disconnect(rows_, nullptr, this, nullptr);
    rows_ = rows;
    invalidate();
    if (!rows)
        return;
    // While quiet_ is above zero changes do not discard the keys; find() then relies on its own
    // comparison of field, sort and row count.
    const auto changed = [this] {
        if (quiet_ == 0)
            invalidate();
    };
    connect(rows, &RecordSet::reset, this, changed);
    connect(rows, &RecordSet::row_changed, this, changed);
    connect(rows, &RecordSet::row_inserted, this, changed);
    connect(rows, &RecordSet::row_removed, this, changed);
}

void LookupSearch::invalidate()
{
    valid_ = false;
    prefix_keys_.clear();
    contains_keys_.clear();
}

// Raises only a to z and leaves other letters alone, unlike toUpper(): "straße" becomes "STRAßE"
// here but "STRASSE" there. A text without such letters is returned without building a new string.
QString LookupSearch::latin_upper(const QString& text)
{
    const auto lower = [](QChar c) { return c.unicode() >= u'a' && c.unicode() <= u'z'; };
    if (std::none_of(text.begin(), text.end(), lower))
        return text;
    QString upper = text;
    for (QChar& c : upper)
        if (lower(c))
            c = QChar(c.unicode() - (u'a' - u'A'));
    return upper;
}

// Expects rows_ to be set, which find() has checked. Keys are stored by row position, so they hold
// only for the sort recorded at the end. An unknown field gives empty keys for all rows.
void LookupSearch::prepare(const QString& field)
{
    invalidate();
    const int index = rows_->field_index(field);
    const int count = rows_->record_count();
    prefix_keys_.reserve(count);
    contains_keys_.reserve(count);
    const SharedRows rows = rows_->shared_rows();
    for (int row = 0; row < count; ++row) {
        const QString value = index >= 0 ? rows.value(row, index).toString() : QString();
        QString prefix = latin_upper(value);
        QString contains = value.toUpper();
        // Most values upper-case alike both ways: keep one copy.
        if (contains == prefix)
            contains = prefix;
        prefix_keys_.push_back(std::move(prefix));
        contains_keys_.push_back(std::move(contains));
    }
    field_ = field;
    sort_ = rows_->sort();
    valid_ = true;
}

LookupSearch::Hit LookupSearch::find(const QString& field, const QString& text)
{
    if (!rows_ || !rows_->is_active())
        return {};
    // Keys are built again only when something they depend on has changed. The sort matters
    // because the same rows in another order would make the key positions point to the wrong rows.
    if (!valid_ || field_.compare(field, Qt::CaseInsensitive) != 0 || sort_ != rows_->sort()
        || int(prefix_keys_.size()) != rows_->record_count())
        prepare(field);

    const QString prefix = latin_upper(text);
    const QString contained = text.toUpper();
    Hit hit;
    const int count = int(prefix_keys_.size());
    // A row that starts with the text wins over an earlier one that merely contains it. For "ab"
    // in the rows "XAB", "ABC", row 0 is only remembered and row 1 is returned as a prefix hit. An
    // empty text is a prefix of anything, so it gives row 0 unless the list is empty.
    for (int row = 0; row < count; ++row) {
        if (prefix_keys_[row].startsWith(prefix))
            return {true, row};
        if (hit.row < 0 && contains_keys_[row].contains(contained))
            hit.row = row;
    }
    return hit;
}

// --- The dialog ----------------------------------------------------------------------------

Tsearch_basicdialog::Tsearch_basicdialog(int list_kind_, int caller_code_, QWidget* parent)
    : Tbasicdialog(false, caller_code_, parent), list_kind(list_kind_), caller_code(caller_code_)
{
    setObjectName(QStringLiteral("search_basicdialog"));
    setWindowTitle(QStringLiteral("站點資料"));
    resize(320, 460);

    // Only the grid and the search box: no edit buttons, two radios.
    Panel4->setFixedHeight(0);
    Radio_13->hide();
    Radio_14->hide();
    Radio_15->hide();
    // Hidden but still in use: Enter in the search box clicks it, and click() works on a hidden
    // button as long as it is enabled.
    BitBtn_search->hide();
    DBEh->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

    Timer_station = make_timer(this, "Timer_station", station_timer_ms, false);
    connect(Timer_station, &QTimer::timeout, this, &Tsearch_basicdialog::Timer_stationTimer);

    // A kind without a list shows the dialog's own query, never opened.
    QString name_title = QStringLiteral("站點");
    QString code_title = QStringLiteral("站點代號");
    if (const LookupKind* kind = lookup_kind(list_kind)) {
        if (RecordSet* query = bind_lookup_kind(TDataModule_m::instance(), *kind))
            DBEh->set_record_set(query);
        setWindowTitle(QString::fromUtf8(kind->caption));
        name_title = QString::fromUtf8(kind->name_title);
        code_title = QString::fromUtf8(kind->code_title);
        if (kind->multi_select)
            DBEh->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (list_kind == 5)
            Timer_station->start();
    }
    DBEh->set_columns({{name_field, name_title}, {code_field, code_title}});
    Radio_11->setText(name_title);
    Radio_12->setText(code_title);
    // The order must match the radios: item 0 belongs to Radio_11 and item 1 to Radio_12, and
    // search_field() picks by that position.
    search_fields = QStringList{name_field, code_field};
    Radio_11->setChecked(true);

    // Must follow the binding above, since list() returns whatever record set the grid holds at
    // this moment.
    search_.set_record_set(list());
    // Only what the user types searches; clearing the box after a hit must
    // not move the grid again.
    connect(ComboBox_search->lineEdit(), &QLineEdit::textEdited, this, &Tsearch_basicdialog::ComboBox_searchChange);
}

Tsearch_basicdialog::~Tsearch_basicdialog() = default;

RecordSet* Tsearch_basicdialog::list() const
{
    return DBEh->record_set();
}

void Tsearch_basicdialog::FormShow()
{
    // Has to run first: the base focuses the grid and checks Radio_11, and the next two lines
    // replace both, so that the search starts in the box and by code.
    Tbasicdialog::FormShow();
    ComboBox_search->setFocus(Qt::OtherFocusReason);
    Radio_12->setChecked(true);
}

// For list kind 5 this turns the search from the code, set in FormShow(), to the name. Stopping
// the timer makes it happen once, so a radio the user picks later is kept.
void Tsearch_basicdialog::Timer_stationTimer()
{
    Timer_station->stop();
    Radio_11->setChecked(true);
}

// Lists at or above the limit are not searched on each keystroke; for them the search waits for
// Enter.
void Tsearch_basicdialog::ComboBox_searchChange()
{
    const RecordSet* rows = list();
    if (rows && rows->is_active() && rows->record_count() < lookup_live_search_limit)
        incremental_search();
}

// Takes Enter even when the box is empty, where the base would swallow it without searching.
bool Tsearch_basicdialog::ComboBox_searchKeyPress(QKeyEvent* key)
{
    if (!is_enter(key))
        return Tbasicdialog::ComboBox_searchKeyPress(key);
    BitBtn_search->click();
    return true;
}

// Only a prefix hit empties the box and moves on to the grid. If the text was merely contained in
// a value, the row has moved but the text stays selected, ready to be typed over.
void Tsearch_basicdialog::BitBtn_searchClick()
{
    if (incremental_search()) {
        ComboBox_search->clearEditText();
        DBEh->setFocus(Qt::OtherFocusReason);
    } else {
        ComboBox_search->setFocus(Qt::OtherFocusReason);
        ComboBox_search->lineEdit()->selectAll();
    }
}

bool Tsearch_basicdialog::incremental_search()
{
    RecordSet* rows = list();
    if (!rows || !rows->is_active())
        return false;
    const QString field = search_field(search_fields);
    if (field.isEmpty())
        return false;

    // Record numbers start at 1 and rows at 0, hence the later "before - 1": without a hit, record
    // 5 leads back to row 4, and 0 is clamped from -1 to row 0.
    const int before = rows->record_number();
    // Sorting and moving inside this function would otherwise discard the keys on each keystroke.
    // The guard lasts until the function returns.
    LookupSearch::Quiet quiet(search_);
    rows->disable_controls();
    // The sort comes before find(), whose result is a row position in the sorted list. A field
    // without a grid column is searched in the present order.
    const int column = grid_column_by_field(DBEh, field);
    if (column >= 0)
        sort_by_column(column);
    const LookupSearch::Hit hit = search_.find(field, ComboBox_search->currentText());
    // On an empty list the upper bound would be -1, below the lower one, which std::clamp() does
    // not allow.
    if (!rows->is_empty()) {
        const int target = hit.row >= 0 ? hit.row : before - 1;
        rows->set_current(std::clamp(target, 0, rows->record_count() - 1));
    }
    rows->enable_controls();
    // True only for a prefix hit, although a contained match has moved the current row too.
    return hit.prefix;
}

void Tsearch_basicdialog::return_choice()
{
    const RecordSet* rows = list();
    if (!rows || !rows->is_active())
        return;
    lookup_return::Row whole;
    // Without a current row `whole` stays empty. The values are collected in field order, because
    // Row pairs the two lists by position.
    if (rows->current() >= 0) {
        QVariantList values;
        for (int i = 0; i < rows->fields().size(); ++i)
            values << rows->field(i);
        whole = lookup_return::Row(rows->fields(), values);
    }
    const lookup_return::Choice row{rows->field(code_field).toString(), rows->field(name_field).toString(), whole};
    // Code 0 is kept for the launcher, which reads choice() after the dialog has ended; any other
    // code is written into its window now, while the dialog is still open.
    if (caller_code == 0)
        choice_ = row;
    else
        lookup_return::deliver(caller_code, row);
}

// The order counts: the base sets `chosen` and return_choice() reads the row before accept() ends
// the modal run, after which the launcher reads both.
void Tsearch_basicdialog::DBEhDblClick()
{
    Tbasicdialog::DBEhDblClick();
    return_choice();
    accept();
}

bool Tsearch_basicdialog::DBEhKeyPress(QKeyEvent* key)
{
    const bool taken = Tbasicdialog::DBEhKeyPress(key);
    // Enter follows the same path as a double click, so the row is returned and the dialog closed
    // in one place. It is reported as taken whatever the base answered.
    if (is_enter(key)) {
        DBEhDblClick();
        return true;
    }
    return taken;
}
