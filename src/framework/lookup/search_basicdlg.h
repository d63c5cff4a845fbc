#pragma once

// The code/name lookup: the pick dialog through which forms choose a
// station, courier, operator, customer, agent, destination, product, route,
// area, subject or fee name. The list comes from a shared cache query of the
// local data module, so it works offline. Every list shows its rows' name
// (`station`) and code (`stano`); a double click or Enter hands the current
// row (its code, name and other fields) back - into the dialog's own
// choice() for caller code 0, otherwise through the lookup return table
// (lookupreturn.h) into the calling window.
//
// Typing in the search box moves the grid to the first row whose value
// begins with the text; for lists of lookup_live_search_limit rows or more
// only Enter searches, so a long list never slows the typing.

#include "basicdlg.h"
#include "lookupreturn.h"
#include "recordset.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QTimer;
class TDataModule_m;

// --- List kinds -------------------------------------------------------------------

struct LookupKind {
    int kind = 0;
    const char* caption = "";
    const char* query = "";  // objectName of the local data module's query
    const char* cache = "";  // the cache it is loaded from when closed
    // The kind's fixed filter ("" for none). A filter on the login station
    // is built from the value instead (by_login_station).
    const char* filter = "";
    const char* name_title = "";
    const char* code_title = "";
    // Kinds 1, 5, 14, 15: an open query is used as it is, its filter
    // included; the filter applies only when the cache is loaded.
    bool open_as_is = false;
    // Kind 2: only the rows of the user's own station (ns_code).
    bool by_login_station = false;
    bool multi_select = false;
};

// The kind's entry; nullptr for a kind the lookup has no list for.
const LookupKind* lookup_kind(int kind);
const std::vector<LookupKind>& lookup_kinds();

// Points at the kind's shared query and makes it ready to show: a closed
// query is loaded from its cache (with the kind's filter); an open one is
// used as it is (open_as_is) or has its filter switched off and the kind's
// own set. Returns the query (open, or closed when its cache file is
// missing); nullptr for an unknown kind or without a local data module.
RecordSet* bind_lookup_kind(TDataModule_m* module, const LookupKind& kind);

// --- The search -----------------------------------------------------------------

// The row walk of the incremental search over one field of a record set, in
// view order. It keeps the field's values upper-cased (one column for the
// prefix test, which upper-cases Latin letters only; one for the contains
// test, which upper-cases every letter) and prepares them again only after
// the rows, their order or filter changed, so a keystroke costs one walk
// that ends at the first hit.
class LookupSearch : public QObject {
    Q_OBJECT
public:
    struct Hit {
        bool prefix = false;  // a row begins with the text
        int row = -1;         // that row; else the first that contains it; -1: none
    };

    explicit LookupSearch(QObject* parent = nullptr);

    // Not owned.
    void set_record_set(RecordSet* rows);
    RecordSet* record_set() const { return rows_; }

    // Walks the rows from the first: the first whose value begins with the
    // text (Latin letters without regard to case) ends the walk; short of
    // that, the first whose value contains it without regard to case.
    Hit find(const QString& field, const QString& text);

    // Changes of the record set that the caller makes itself and that keep
    // the prepared values right (moving the current row under disabled
    // controls) are ignored while a Quiet lives.
    class Quiet {
    public:
        explicit Quiet(LookupSearch& search) : search_(search) { ++search_.quiet_; }
        ~Quiet() { --search_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        LookupSearch& search_;
    };

    // Latin letters a-z to upper case, nothing else.
    static QString latin_upper(const QString& text);

private:
    void invalidate();
    void prepare(const QString& field);

    QPointer<RecordSet> rows_;
    int quiet_ = 0;
    bool valid_ = false;
    QString field_;
    QString sort_;
    std::vector<QString> prefix_keys_;
    std::vector<QString> contains_keys_;
};

// --- The dialog ---------------------------------------------------------------------

class Tsearch_basicdialog : public Tbasicdialog {
    Q_OBJECT
public:
    Tsearch_basicdialog(int list_kind, int caller_code, QWidget* parent = nullptr);
    ~Tsearch_basicdialog() override;

    // Typing searches only in lists shorter than this; longer ones search on
    // Enter.
    static constexpr int lookup_live_search_limit = 2000;
    static constexpr int station_timer_ms = 500;

    // 500 ms after creation, kind 5 only: the search switches to names.
    QTimer* Timer_station = nullptr;

    const int list_kind;
    const int caller_code;

    // The list shown: the kind's shared query, or ADOQuery (never opened)
    // for a kind without an entry.
    RecordSet* list() const;

    // The choice for caller code 0. Empty until a row is chosen, so an empty
    // code after the dialog closed means nothing was chosen.
    const lookup_return::Choice& choice() const { return choice_; }
    QString chosen_code() const { return choice_.code; }
    QString chosen_name() const { return choice_.name; }

    // Hands the current row (its code, name and every field) back by the
    // caller code (into choice() for 0); nothing when the list is closed. An
    // empty list hands back empty texts and no row.
    void return_choice();
    // The search of the box's text in the checked radio's field (names or
    // codes): sorts by that column, then the first row beginning with the
    // text becomes current (true); otherwise the first row containing it, or
    // the row at the former record number (false). False for a closed list.
    bool incremental_search();

protected:
    void FormShow() override;
    void DBEhDblClick() override;
    bool DBEhKeyPress(QKeyEvent* key) override;
    bool ComboBox_searchKeyPress(QKeyEvent* key) override;
    void BitBtn_searchClick() override;
    void ComboBox_searchChange();
    void Timer_stationTimer();

private:
    LookupSearch search_;
    lookup_return::Choice choice_;
};

// The program's current lookup dialog (set by whoever opens one).
extern QPointer<Tsearch_basicdialog> search_basicdialog;
