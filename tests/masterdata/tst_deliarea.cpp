// The delivery-area picker as the later receiving and entry windows use it:
// a small caller window with the station list it fills from the station
// cache of a real login, opening the picker by form name with its caller
// kind; what each kind writes back, the memo that follows the grid, Esc.
// The delivery-area page: opened from its menu item as many times as it is
// chosen, its caption by mode, and the company's address opened in the
// desktop's browser only as an http(s) address.

#include "company.h"
#include "datagrid.h"
#include "deliarea_data.h"
#include "filter.h"
#include "formregistry.h"
#include "localcache.h"
#include "logindriver.h"
#include "mainfrm.h"
#include "mainmenu.h"
#include "masterdata_module.h"
#include "recordset.h"
#include "s_address_delidlg.h"
#include "stat_browsedlg.h"
#include "testserver.h"
#include "trywait.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A window of a later module that asks for a delivery station or
// destination: its station list ADOQuery_deli, its destination box, the
// waybill number and the product box, and the code and name it keeps.
class Tdeli_callerform : public QWidget {
public:
    Tdeli_callerform()
    {
        setObjectName(QStringLiteral("deli_callerform"));
        auto* layout = new QVBoxLayout(this);
        ADOQuery_deli = new RecordSet(this);
        ADOQuery_deli->setObjectName(QStringLiteral("ADOQuery_deli"));
        dblookup_dest = new QComboBox(this);
        dblookup_dest->setObjectName(QStringLiteral("dblookup_dest"));
        dblookup_dest->setEditable(true);
        Edit_jobno = new QLineEdit(this);
        Edit_jobno->setObjectName(QStringLiteral("Edit_jobno"));
        ComboBox_prod = new QComboBox(this);
        ComboBox_prod->setObjectName(QStringLiteral("ComboBox_prod"));
        ComboBox_prod->addItems({QStringLiteral("DOX"), QStringLiteral("SPX")});
        for (QWidget* w : {static_cast<QWidget*>(dblookup_dest), static_cast<QWidget*>(Edit_jobno),
                           static_cast<QWidget*>(ComboBox_prod)})
            layout->addWidget(w);
        setProperty("dest_code", QStringLiteral("OLD"));
        setProperty("dest_name", QStringLiteral("舊名"));
        dblookup_dest->setEditText(QStringLiteral("舊名"));
    }

    // As the callers do when the typed text is no destination: the stations
    // whose delivery areas contain it (the text taken literally), the box
    // holding the focus. False when none does.
    bool find_stations(const QString& typed)
    {
        if (!open_local_cache(ADOQuery_deli, QStringLiteral("stat")))
            return false;
        ADOQuery_deli->set_filter(Filter::contains(QStringLiteral("send_area"), typed));
        ADOQuery_deli->first();
        dblookup_dest->setFocus(Qt::OtherFocusReason);
        return !ADOQuery_deli->is_empty();
    }

    // The picker of the kind, run modally through the seam; its result.
    int open_picker(int kind)
    {
        FormArgs args;
        args.mode = kind;
        args.object = this;
        auto* dialog = qobject_cast<QDialog*>(form_registry::create(Ts_address_delidialog::form_name, args));
        if (!dialog)
            return -1;
        const int result = seam::run_dialog(dialog);
        delete dialog;
        return result;
    }

    QString dest_code() const { return property("dest_code").toString(); }
    QString dest_name() const { return property("dest_name").toString(); }
    QString focus() const { return focusWidget() ? focusWidget()->objectName() : QString(); }

    RecordSet* ADOQuery_deli = nullptr;
    QComboBox* dblookup_dest = nullptr;
    QLineEdit* Edit_jobno = nullptr;
    QComboBox* ComboBox_prod = nullptr;
};

template <class W>
W* child(QWidget* parent, const char* name)
{
    W* w = parent->findChild<W*>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

int row_of(const RecordSet* rows, const QString& field, const QString& value)
{
    for (int row = 0; rows && row < rows->record_count(); ++row)
        if (rows->value(row, field).toString() == value)
            return row;
    return -1;
}

void click_row(DataGrid* grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

enum class Act { DoubleClick, Enter, Escape };

// The shown columns of a grid: "field=title".
QStringList shown_columns(const DataGrid* grid)
{
    QStringList shown;
    for (int i = 0; i < grid->column_count(); ++i)
        if (grid->column(i).visible)
            shown << grid->column(i).field + QLatin1Char('=') + grid->column(i).title;
    return shown;
}

// The rows of a record set in view, the fields' texts joined by "|".
QStringList rows_of(const RecordSet* rows, const QStringList& fields)
{
    QStringList out;
    for (int row = 0; rows && row < rows->record_count(); ++row) {
        QStringList values;
        for (const QString& f : fields)
            values << rows->value(row, f).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

// A record set of text columns from lines "a|b|c"; NULL for "<null>".
void load_texts(RecordSet* into, const QStringList& fields, const QStringList& lines)
{
    RowSet rows;
    QList<FieldDef> defs;
    for (const QString& f : fields)
        defs.append({f, FieldKind::Text, 30});
    rows.set_fields(defs);
    for (const QString& line : lines) {
        QVariantList values;
        for (const QString& v : line.split(QLatin1Char('|')))
            values << (v == QLatin1String("<null>") ? QVariant() : QVariant(v));
        rows.append_row(values);
    }
    into->load(rows);
}

}  // namespace

Q_DECLARE_METATYPE(Act)

class tst_deliarea : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ProgramSession> session_;
    std::unique_ptr<ScriptedSeam> seam_;
    QList<QUrl> opened_;
    Tstat_browsedialog::UrlOpener previous_opener_;
    bool opener_answer_ = true;

private slots:
    // One clerk of NA2 logged in with the master download, so the station
    // and destination caches are the server's.
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY2(db_->ok(), qPrintable(db_->error()));
        seam_ = std::make_unique<ScriptedSeam>();
        session_ = std::make_unique<ProgramSession>();
        QVERIFY(session_->start(*db_, *seam_, {"ADM", "adm1"}));
        previous_opener_ = Tstat_browsedialog::install_url_opener([this](const QUrl& url) {
            opened_ << url;
            return opener_answer_;
        });
    }

    void cleanupTestCase()
    {
        Tstat_browsedialog::install_url_opener(previous_opener_);
        session_.reset();
        seam_.reset();
        db_.reset();
    }

    void init()
    {
        seam_->clear();
        opened_.clear();
        opener_answer_ = true;
    }

    // --- The picker ------------------------------------------------------------

    void picked_row_goes_into_the_caller_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("row");  // the code of the row chosen
        QTest::addColumn<Act>("how");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("focus");
        // Scale receiving by delivery station: the station, then the waybill
        // number.
        QTest::newRow("1 double click") << 1 << "甲" << "NA0" << Act::DoubleClick << true << "NA0" << "甲站"
                                        << "甲站" << "Edit_jobno";
        QTest::newRow("1 Enter") << 1 << "甲" << "NA2" << Act::Enter << true << "NA2" << "甲中心" << "甲中心"
                                 << "Edit_jobno";
        // Simple entry: the product after a double click, the box after Enter.
        QTest::newRow("2 double click") << 2 << "甲" << "NA2" << Act::DoubleClick << true << "NA2" << "甲中心"
                                        << "甲中心" << "ComboBox_prod";
        QTest::newRow("2 Enter") << 2 << "甲" << "NA0" << Act::Enter << true << "NA0" << "甲站" << "甲站"
                                 << "dblookup_dest";
        // Scale receiving by destination code: a destination of the stations.
        QTest::newRow("3 Enter") << 3 << "甲" << "D1" << Act::Enter << true << "D1" << "甲地" << "甲地"
                                 << "Edit_jobno";
        QTest::newRow("3 double click") << 3 << "甲" << "D2" << Act::DoubleClick << true << "D2" << "乙地"
                                        << "乙地" << "Edit_jobno";
        // A list of one station still opens the picker.
        QTest::newRow("one station") << 1 << "二區" << "NA0" << Act::Enter << true << "NA0" << "甲站" << "甲站"
                                     << "Edit_jobno";
        // Esc: the caller keeps what it had.
        QTest::newRow("1 Esc") << 1 << "甲" << "NA2" << Act::Escape << false << "OLD" << "舊名" << "舊名"
                               << "dblookup_dest";
        QTest::newRow("2 Esc") << 2 << "甲" << "NA2" << Act::Escape << false << "OLD" << "舊名" << "舊名"
                               << "dblookup_dest";
        QTest::newRow("3 Esc") << 3 << "甲" << "D2" << Act::Escape << false << "OLD" << "舊名" << "舊名"
                               << "dblookup_dest";
        // A kind nobody registered writes nothing; the picker closes all the
        // same.
        QTest::newRow("unknown kind") << 9 << "甲" << "NA0" << Act::Enter << false << "OLD" << "舊名" << "舊名"
                                      << "dblookup_dest";
    }

    void picked_row_goes_into_the_caller()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, row);
        QFETCH(Act, how);
        QFETCH(bool, accepted);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, box);
        QFETCH(QString, focus);

        Tdeli_callerform caller;
        caller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caller));
        QVERIFY(caller.find_stations(typed));
        QString caption;
        seam_->on_dialog([&](QDialog* d) {
            caption = d->windowTitle();
            auto* grid = child<DataGrid>(d, "DBEh");
            auto* picker = static_cast<Ts_address_delidialog*>(d);
            const int at = row_of(picker->list(), kind == 3 ? QStringLiteral("ename") : QStringLiteral("stano"), row);
            if (at < 0) {
                qWarning().noquote() << "no row" << row;
                return d->result();
            }
            click_row(grid, at);
            switch (how) {
            case Act::DoubleClick: {
                const QRect cell = grid->visualRect(grid->model()->index(at, 0));
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                break;
            }
            case Act::Enter:
                QTest::keyClick(grid, Qt::Key_Return);
                break;
            case Act::Escape:
                QTest::keyClick(grid, Qt::Key_Escape);
                break;
            }
            return d->result();
        });
        if (kind == 9)
            QTest::ignoreMessage(QtWarningMsg, "delivery-area picker: no window takes the choice of caller kind 9");
        const int result = caller.open_picker(kind);
        QCOMPARE(seam_->dialogs(), QStringList{QStringLiteral("s_address_delidialog")});
        QCOMPARE(caption, QStringLiteral("派件區域"));
        QCOMPARE(result == QDialog::Accepted, accepted);
        QCOMPARE(caller.dest_code(), code);
        QCOMPARE(caller.dest_name(), name);
        QCOMPARE(caller.dblookup_dest->currentText(), box);
        QCOMPARE(caller.focus(), focus);
        QCOMPARE(seam_->texts(), QStringList());
    }

    // The grid shows the caller's stations (code and name; the rest hidden),
    // the memo the current row's delivery areas as the clerk moves with the
    // arrow keys or clicks a row; the picker moves the caller's own list.
    void memo_follows_the_grid()
    {
        Tdeli_callerform caller;
        caller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caller));
        QVERIFY(caller.find_stations(QStringLiteral("甲")));
        QStringList memos;
        QStringList columns;
        QStringList rows;
        bool focus_in_grid = false;
        seam_->on_dialog([&](QDialog* d) {
            auto* grid = child<DataGrid>(d, "DBEh");
            auto* memo = child<QPlainTextEdit>(d, "Memo_list");
            columns = shown_columns(grid);
            rows = rows_of(grid->record_set(), {QStringLiteral("stano"), QStringLiteral("station")});
            QApplication::setActiveWindow(d);
            for (int i = 0; i < 100 && !grid->hasFocus(); ++i)
                QTest::qWait(10);
            focus_in_grid = grid->hasFocus();
            memos << memo->toPlainText();
            QTest::keyClick(grid, Qt::Key_Down);
            memos << memo->toPlainText();
            QTest::keyClick(grid, Qt::Key_Up);
            memos << memo->toPlainText();
            click_row(grid, 1);
            memos << memo->toPlainText();
            memos << (memo->isReadOnly() ? QStringLiteral("read-only") : QStringLiteral("editable"));
            QTest::keyClick(grid, Qt::Key_Escape);
            return d->result();
        });
        QCOMPARE(caller.open_picker(1), int(QDialog::Rejected));
        QVERIFY(focus_in_grid);
        QCOMPARE(columns, (QStringList{"STANO=站點代號", "STATION=站點名稱"}));
        QCOMPARE(rows, (QStringList{"NA0|甲站", "NA2|甲中心"}));
        QCOMPARE(memos, (QStringList{"  甲一區、甲二區", "  甲區", "  甲一區、甲二區", "  甲區", "read-only"}));
        // The caller's list is where the clerk left it.
        QCOMPARE(caller.ADOQuery_deli->field(QStringLiteral("stano")).toString(), QStringLiteral("NA2"));
    }

    // Kind 3 lists destinations of the caller's stations, with the station
    // whose delivery areas matched.
    void destinations_for_kind_3()
    {
        Tdeli_callerform caller;
        caller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&caller));
        QVERIFY(caller.find_stations(QStringLiteral("甲")));
        QStringList columns, rows, memos;
        seam_->on_dialog([&](QDialog* d) {
            auto* grid = child<DataGrid>(d, "DBEh");
            auto* memo = child<QPlainTextEdit>(d, "Memo_list");
            columns = shown_columns(grid);
            rows = rows_of(grid->record_set(), {"ename", "cname", "stano", "station"});
            memos << memo->toPlainText();
            QTest::keyClick(grid, Qt::Key_Down);
            memos << memo->toPlainText();
            QTest::keyClick(grid, Qt::Key_Escape);
            return d->result();
        });
        QCOMPARE(caller.open_picker(3), int(QDialog::Rejected));
        QCOMPARE(columns, (QStringList{"ENAME=目的代號", "CNAME=目的地", "STANO=站點代號", "STATION=站點名稱"}));
        QCOMPARE(rows, (QStringList{"D1|甲地|NA0|甲站", "D2|乙地|NA2|甲中心"}));
        QCOMPARE(memos, (QStringList{"  甲一區、甲二區", "  甲區"}));
    }

    // A caller that closed while the picker was open takes nothing, and the
    // picker neither fails nor shows a row it no longer has.
    void caller_gone_takes_nothing()
    {
        auto caller = std::make_unique<Tdeli_callerform>();
        caller->show();
        QVERIFY(caller->find_stations(QStringLiteral("甲")));
        FormArgs args;
        args.mode = 1;
        args.object = caller.get();
        std::unique_ptr<QWidget> picker(form_registry::create(Ts_address_delidialog::form_name, args));
        auto* d = qobject_cast<Ts_address_delidialog*>(picker.get());
        QVERIFY(d);
        d->show();
        QCOMPARE(child<QPlainTextEdit>(d, "Memo_list")->toPlainText(), QStringLiteral("  甲一區、甲二區"));
        caller.reset();
        QCOMPARE(d->list(), nullptr);
        d->pick(delivery_area::PickedBy::Enter);
        QVERIFY(d->picked().row.is_empty());
        QCOMPARE(child<DataGrid>(d, "DBEh")->model()->rowCount(), 0);
    }

    // The candidates of kind 3 without a window: per station the destination
    // it stands at, then those it serves in code order, each destination
    // once; codes without regard to case and blanks.
    void destinations_of_stations_data()
    {
        QTest::addColumn<QStringList>("stations");  // stano|station|dest|send_area
        QTest::addColumn<QStringList>("dests");     // ename|cname|stat
        QTest::addColumn<QStringList>("expected");  // ename|stano
        QTest::newRow("own first, then served by code")
            << QStringList{"S1|一站|C|  a"} << QStringList{"B|乙|S1", "A|甲|s1", "C|丙|S9", "D|丁|S2"}
            << QStringList{"C|S1", "A|S1", "B|S1"};
        QTest::newRow("each once, with the first station")
            << QStringList{"S1|一站|A|  a", "S2|二站|A|  b"} << QStringList{"A|甲|S2", "B|乙|S2"}
            << QStringList{"A|S1", "B|S2"};
        QTest::newRow("blanks and case") << QStringList{" s1 |一站| c |x"} << QStringList{"C|丙|<null>", "E|戊| S1 "}
                                         << QStringList{"C| s1 ", "E| s1 "};
        QTest::newRow("a station without destinations")
            << QStringList{"S1|一站|<null>|x", "S2|二站|NONE|y"} << QStringList{"A|甲|S3"} << QStringList{};
        QTest::newRow("no stations") << QStringList{} << QStringList{"A|甲|S1"} << QStringList{};
    }

    void destinations_of_stations()
    {
        QFETCH(QStringList, stations);
        QFETCH(QStringList, dests);
        QFETCH(QStringList, expected);
        RecordSet s, d;
        load_texts(&s, {"stano", "station", "dest", "send_area"}, stations);
        load_texts(&d, {"ename", "cname", "stat"}, dests);
        RecordSet out;
        out.load(delivery_area::destinations_of_stations(&s, &d));
        QCOMPARE(rows_of(&out, {"ename", "stano"}), expected);
        // The station's delivery areas travel with its destinations.
        for (int row = 0; row < out.record_count(); ++row) {
            const int station = row_of(&s, QStringLiteral("stano"), out.value(row, QStringLiteral("stano")).toString());
            QCOMPARE(out.value(row, QStringLiteral("send_area")).toString(),
                     s.value(station, QStringLiteral("send_area")).toString());
        }
        // A closed list gives nothing.
        d.close();
        QCOMPARE(delivery_area::destinations_of_stations(&s, &d).row_count(), 0);
    }

    // --- The page ----------------------------------------------------------------

    // 派件區域 opens a new page window each time it is chosen, in the main
    // window's MDI area, caption 派件區域查詢; each opens the company's page
    // half a second later. 刷新 opens it again, 關閉 closes the window.
    void page_opens_from_the_menu()
    {
        Tmainform* w = session_->window.get();
        QVERIFY(w);
        QVERIFY(w->menu->item_visible(QStringLiteral("N108")));
        QVERIFY(w->menu->item_enabled(QStringLiteral("N108")));
        QCOMPARE(w->MdiArea->subWindowList().size(), 0);
        w->menu->item(QStringLiteral("N108"))->trigger();
        w->menu->item(QStringLiteral("N108"))->trigger();
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 2);
        const QUrl page(QStringLiteral("https://track.na.example/statasp.asp"));
        QTRY_COMPARE(opened_, (QList<QUrl>{page, page}));
        QList<Tstat_browsedialog*> pages;
        for (QMdiSubWindow* sub : w->MdiArea->subWindowList()) {
            auto* p = qobject_cast<Tstat_browsedialog*>(sub->widget());
            QVERIFY(p);
            QCOMPARE(p->windowTitle(), QStringLiteral("派件區域查詢"));
            QCOMPARE(p->mode(), 2);
            QCOMPARE(child<QLabel>(p, "Web")->text(), Tstat_browsedialog::text_opened + page.toString());
            QVERIFY(!child<QPushButton>(p, "BitBtn1")->isVisibleTo(p));
            pages << p;
        }
        QTest::mouseClick(child<QPushButton>(pages.first(), "BitBtn2"), Qt::LeftButton);
        QCOMPARE(opened_.size(), 3);
        QTest::mouseClick(child<QPushButton>(pages.first(), "BitBtn3"), Qt::LeftButton);
        QTRY_COMPARE(w->MdiArea->subWindowList().size(), 1);
        QCOMPARE(opened_.size(), 3);
        QCOMPARE(seam_->texts(), QStringList());
        for (QMdiSubWindow* sub : w->MdiArea->subWindowList())
            sub->close();
    }

    // The caption follows the mode; only mode 2 opens a page, and only a web
    // address (the company row must never open a file or run a script); what
    // was not opened is said where the page would be.
    void page_by_mode_and_address_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("opener_works");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("opened");  // empty: nothing
        QTest::addColumn<QString>("shown");   // the Web text; "-" hidden
        QTest::newRow("mode 1") << 1 << "https://a.example" << true << "目的地查詢" << "" << "-";
        QTest::newRow("mode 3") << 3 << "https://a.example" << true << "中心文檔" << "" << "-";
        QTest::newRow("other mode") << 7 << "https://a.example" << true << "派件區域" << "" << "-";
        QTest::newRow("http, no slash") << 2 << " http://a.example " << true << "派件區域查詢"
                                        << "http://a.example/statasp.asp"
                                        << Tstat_browsedialog::text_opened + "http://a.example/statasp.asp";
        QTest::newRow("path and slashes") << 2 << "https://a.example/kx//" << true << "派件區域查詢"
                                          << "https://a.example/kx/statasp.asp"
                                          << Tstat_browsedialog::text_opened + "https://a.example/kx/statasp.asp";
        QTest::newRow("empty") << 2 << "" << true << "派件區域查詢" << ""
                               << Tstat_browsedialog::text_not_web + "/statasp.asp";
        QTest::newRow("script") << 2 << "javascript:alert(1)" << true << "派件區域查詢" << ""
                                << Tstat_browsedialog::text_not_web + "javascript:alert(1)/statasp.asp";
        QTest::newRow("local file") << 2 << "file:///etc" << true << "派件區域查詢" << ""
                                    << Tstat_browsedialog::text_not_web + "file:///etc/statasp.asp";
        QTest::newRow("no browser") << 2 << "https://a.example" << false << "派件區域查詢"
                                    << "https://a.example/statasp.asp"
                                    << Tstat_browsedialog::text_open_failed + "https://a.example/statasp.asp";
    }

    void page_by_mode_and_address()
    {
        QFETCH(int, mode);
        QFETCH(QString, site);
        QFETCH(bool, opener_works);
        QFETCH(QString, caption);
        QFETCH(QString, opened);
        QFETCH(QString, shown);
        const CompanyValues before = company();
        CompanyValues values = before;
        values.company_track_url = site;
        set_company(values);
        opener_answer_ = opener_works;
        FormArgs args;
        args.mode = mode;
        QPointer<Tstat_browsedialog> p =
            qobject_cast<Tstat_browsedialog*>(form_registry::create(Tstat_browsedialog::form_name, args));
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QCOMPARE(p->windowTitle(), caption);
        auto* web = child<QLabel>(p, "Web");
        if (mode == 2)
            QTRY_VERIFY(!p->address().isEmpty());
        else
            QTest::qWait(Tstat_browsedialog::open_delay_ms + 200);
        QCOMPARE(opened_, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
        QCOMPARE(web->isVisibleTo(p) ? web->text() : QStringLiteral("-"), shown);
        // 刷新 tries again, the same way.
        QTest::mouseClick(child<QPushButton>(p, "BitBtn2"), Qt::LeftButton);
        QCOMPARE(opened_.size(), opened.isEmpty() ? 0 : 2);
        QCOMPARE(seam_->texts(), QStringList());
        set_company(before);
        QTest::mouseClick(child<QPushButton>(p, "BitBtn3"), Qt::LeftButton);
        QTRY_VERIFY(!p);
    }
};

QTEST_MAIN(tst_deliarea)
#include "tst_deliarea.moc"
