// The code/name lookup over the master caches: each list kind from its
// cache file (with its filter, and with shared queries that are already
// open), the search as the user types and presses Enter, choosing with a
// double click or Enter, Esc; the launchers that fill a form's fields; and
// the return table that writes a choice into a registered window.

#include "datagrid.h"
#include "datamodule_m.h"
#include "decimal.h"
#include "edithelpers.h"
#include "filter.h"
#include "formcontrols.h"
#include "localcache.h"
#include "loginvalues.h"
#include "lookuplaunch.h"
#include "lookupreturn.h"
#include "qbuttonedit.h"
#include "recordset.h"
#include "scriptedseam.h"
#include "search_basicdlg.h"
#include "testrows.h"
#include "typetext.h"

#include "apppath.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Field names pass through fromLatin1, so they must stay plain Latin letters. The Chinese text
// sits in the row values, which QVariant reads as UTF-8. The width of 20 holds for a column unless
// the caller gives another, as stattype (1) and inv_en (40) do.
FieldDef text_field(const char* name, int size = 20)
{
    return field(QString::fromLatin1(name), FieldKind::Text, size);
}

// Turns a failed write into a logged line and false. That lets the callers chain the writes with
// && and wrap them in QVERIFY, while the log still names the cache that failed and why.
bool write_cache(const QString& name, const QList<FieldDef>& fields, const QList<QVariantList>& rows)
{
    QString error;
    if (write_cache_file(cache_file_path(name), rows_of(fields, rows), &error))
        return true;
    qWarning().noquote() << name << error;
    return false;
}

// The caches every kind reads; rows that a kind's filter drops are there on
// purpose.
bool write_all_caches()
{
    // The two columns the grid shows; the caches built from this list carry no further column a
    // filter could use.
    const QList<FieldDef> plain = {text_field("stano"), text_field("station")};
    // The extra columns decide which kinds show a row. In stat_cw the stattype values 0, 1 and 4
    // belong to kind 14 and 3 to kind 15, while S2 with its 2 fits neither. In product, G3 has two
    // NULLs, inv_en and price, for the tests of empty fields. The chain stops at the first write
    // that fails, so the caches after it are then not written.
    return write_cache("stat", {text_field("stano"), text_field("station"), text_field("stattype", 1)},
                       {{"TP", "台北站", "0"}, {"TC", "台中站", "2"}, {"KH", "Kaohsiung", "1"}})
        && write_cache("stat_cw", {text_field("stano"), text_field("station"), text_field("stattype", 1)},
                       {{"S0", "直屬甲", "0"},
                        {"S1", "直屬乙", "1"},
                        {"S4", "直屬丙", "4"},
                        {"S3", "代理站", "3"},
                        {"S2", "中心", "2"}})
        && write_cache("staff", {text_field("stano"), text_field("station"), text_field("ns_code")},
                       {{"U1", "王小明", "NA"}, {"U2", "李大同", "NB"}, {"U3", "陳美", "NA"}})
        && write_cache("sector", {text_field("stano"), text_field("station"), text_field("group")},
                       {{"W1", "外務甲", "外務"}, {"Y1", "業務甲", "業務"}, {"Y2", "業務乙", "業務"}})
        && write_cache("cust",
                       {text_field("stano"), text_field("station"), field("isagent", FieldKind::Boolean)},
                       {{"C1", "客戶甲", false}, {"A1", "代理甲", true}})
        && write_cache("arded", {text_field("stano"), text_field("station"), field("way", FieldKind::Boolean)},
                       {{"R1", "應收", true}, {"P1", "應付", false}})
        && write_cache("dest", plain, {{"D1", "東京"}, {"D2", "大阪"}})
        && write_cache("cust_sector", plain, {{"E1", "交貨甲"}, {"E2", "交貨乙"}, {"E3", "交貨丙"}})
        && write_cache("product",
                       {text_field("stano"), text_field("station"), text_field("inv_en", 40), text_field("class"),
                        text_field("tax_way"), text_field("country"), text_field("unit"),
                        field("price", FieldKind::Decimal, -1, 2)},
                       {{"G1", "文件", "DOCUMENT", "D", "T1", "TW", "份", dec("0")},
                        {"G2", "包裹", "PARCEL", "P", "T2", "JP", "件", dec("12.5")},
                        {"G3", "樣品", QVariant(), "S", "T1", "CN", "個", QVariant()}})
        && write_cache("hub", plain, {{"H1", "北線"}, {"H2", "南線"}})
        && write_cache("area", plain, {{"Q1", "北區"}, {"Q2", "南區"}})
        && write_cache("feelist", plain, {{"F1", "運費"}, {"F2", "保險費"}});
}

// Collects the codes by row number, so the current row does not move. Rows hidden by a filter are
// not counted. The sort frees the comparisons from the list's own order, which means expected
// lists must be written in sorted order too. A null or closed list gives no codes.
QStringList shown_codes(const RecordSet* rows)
{
    QStringList codes;
    if (!rows || !rows->is_active())
        return codes;
    for (int row = 0; row < rows->record_count(); ++row)
        codes << rows->value(row, QStringLiteral("stano")).toString();
    codes.sort();
    return codes;
}

// The code of the list's current row, which is what a search moves; the search tests compare it
// before and after typing.
QString current_code(const Tsearch_basicdialog& d)
{
    return d.list()->field(QStringLiteral("stano")).toString();
}

// Qt reports a focus widget for the application just while one of its windows is active, so the
// tests that check focus or type must wait here first. Gives false if the window does not become
// active in time.
bool show_active(QWidget* w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Mouse events of an item view belong to its viewport, and visualRect gives viewport coordinates,
// so the click is sent there. The row has to be scrolled into view, or the point falls outside.
void click_row(DataGrid* grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

// The single click comes first because an item view takes a double click as a plain press when the
// index under it was not the one pressed before. Without it the row might just become current.
void double_click_row(DataGrid* grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Position of the first row with this code, or -1. The callers use the number as a grid row as
// well, so it holds just as long as the grid shows the rows in the list's order.
int row_of(const RecordSet* rows, const QString& code)
{
    for (int row = 0; row < rows->record_count(); ++row)
        if (rows->value(row, QStringLiteral("stano")).toString() == code)
            return row;
    return -1;
}

// What the user does in a lookup the seam runs: choose the row with this
// code by double click or by Enter in the grid, or press Esc.
enum class Act { DoubleClick, Enter, Escape };

// Builds the handler but does not run it: the seam calls it later, once the lookup is up, so how
// and code are captured by value. The cast is unchecked, so the handler fits no dialog but the
// lookup. It returns the dialog's own result, as the keys and clicks left it, and so does not
// decide itself whether something was chosen.
ScriptedSeam::DialogHandler act(Act how, const QString& code = {})
{
    return [how, code](QDialog* dialog) {
        auto* d = static_cast<Tsearch_basicdialog*>(dialog);
        auto* DBEh = child<DataGrid>(d, "DBEh");
        if (how == Act::Escape) {
            // Sent to the editor inside the search box, where the user's typing goes, so that the
            // key takes the same way as in use instead of reaching the dialog directly.
            QTest::keyClick(child<QComboBox>(d, "ComboBox_search")->lineEdit(), Qt::Key_Escape);
            return d->result();
        }
        const int row = row_of(d->list(), code);
        // A code that the list does not hold, for instance because the filter dropped it, leaves
        // the lookup without a choice. The log line then explains why the test's later comparison
        // fails.
        if (row < 0) {
            qWarning().noquote() << "no row" << code;
            return d->result();
        }
        if (how == Act::DoubleClick) {
            double_click_row(DBEh, row);
        } else {
            // The click makes the row current; Return alone would choose whatever row was current
            // before.
            click_row(DBEh, row);
            QTest::keyClick(DBEh, Qt::Key_Return);
        }
        return d->result();
    };
}

// A module's window with two lookup edits: Edit_station remembers the code
// and name chosen for it; Edit_code and ComboBox_name take a code and a name.
class Tlookup_callerform : public QWidget {
public:
    Tlookup_callerform()
    {
        setObjectName(QStringLiteral("lookup_callerform"));
        auto* layout = new QVBoxLayout(this);
        // The object name matters as much as the pointer: the route for controls_code finds its
        // targets by name, while the one for remembered_code goes through the members.
        const auto edit = [this, layout](const char* name) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(name));
            layout->addWidget(e);
            return e;
        };
        Edit_station = edit("Edit_station");
        Edit_code = edit("Edit_code");
        ComboBox_name = new QComboBox(this);
        ComboBox_name->setObjectName(QStringLiteral("ComboBox_name"));
        // A chosen name is not among the box's items, which are none, so the text can be set just
        // because the box is editable.
        ComboBox_name->setEditable(true);
        layout->addWidget(ComboBox_name);
        Edit_after = edit("Edit_after");
    }

    QLineEdit* Edit_station;
    QLineEdit* Edit_code;
    QComboBox* ComboBox_name;
    QLineEdit* Edit_after;
    // Both start empty and the tests do not preset them, so they are still empty when a route has
    // written nothing.
    QString station_code;
    QString station_name;
};

// The routes are registered while this is still null, and each test points it at its own window
// later, so a route has to read the variable when it delivers. QPointer turns null by itself when
// the window is deleted, which is how a route can tell that its window is gone.
QPointer<Tlookup_callerform> lookup_callerform;

// A customs item dialog: a chosen product fills eight controls from one row.
class Tproduct_callerform : public QWidget {
public:
    // Every control starts with "old", so an empty field that is written can be told from one that
    // was skipped: for G3 the English name must turn from "old" into "".
    Tproduct_callerform()
    {
        setObjectName(QStringLiteral("product_callerform"));
        auto* layout = new QVBoxLayout(this);
        for (const char* name : {"Edit_descrno", "Edit_descr", "Edit_descren", "Edit_class", "Edit_tax_way",
                                 "Edit_country", "edit_price"}) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromLatin1(name));
            e->setText(QStringLiteral("old"));
            layout->addWidget(e);
        }
        // The length sets the width of the right-aligned price. 12.50 has five characters, so the
        // route written by hand is expected to put five spaces before it; 0.00 gets six.
        child<QLineEdit>(this, "edit_price")->setMaxLength(10);
        auto* unit = new QComboBox(this);
        unit->setObjectName(QStringLiteral("combobox_unit"));
        unit->setEditable(true);
        unit->setEditText(QStringLiteral("old"));
        layout->addWidget(unit);
    }

    // Gives the texts in the order of the expected lists in route_takes_the_chosen_row_data, with
    // the unit last although it is a combo box. The price is not trimmed, so its leading spaces
    // count in the comparison.
    QStringList texts() const
    {
        QStringList out;
        for (const char* name : {"Edit_descrno", "Edit_descr", "Edit_descren", "Edit_class", "Edit_tax_way",
                                 "Edit_country", "edit_price"})
            out << child<QLineEdit>(this, name)->text();
        out << child<QComboBox>(this, "combobox_unit")->currentText();
        return out;
    }
};

// Serves both product routes in the way lookup_callerform serves the other two: null at
// registration, set by the test before the lookup opens.
QPointer<Tproduct_callerform> product_callerform;

// Keys of the return table. They must differ from each other, and 4242 must stay free, since
// unknown_caller_code_is_logged relies on that code having no route.
constexpr int remembered_code = 9101;
constexpr int controls_code = 9102;
// The product route as a module writes it by hand, and the same through
// field targets.
constexpr int product_code = 9103;
constexpr int product_targets_code = 9104;

// A module's route for the product row: seven texts and the price with two
// decimals, right-aligned.
void write_product(QWidget* window, const lookup_return::Choice& choice)
{
    // Looks the control up as a plain QWidget, so one helper serves the line edits and the combo
    // box alike.
    const auto text = [window](const char* name, const QString& value) {
        lookup_return::set_control_text(window->findChild<QWidget*>(QString::fromLatin1(name)), value);
    };
    text("Edit_descrno", choice.code);
    text("Edit_descr", choice.name);
    text("Edit_descren", choice.row.text(QStringLiteral("inv_en")));
    text("Edit_class", choice.row.text(QStringLiteral("class")));
    text("Edit_tax_way", choice.row.text(QStringLiteral("tax_way")));
    text("Edit_country", choice.row.text(QStringLiteral("country")));
    text("combobox_unit", choice.row.text(QStringLiteral("unit")));
    // A NULL price gives no Decimal, and the 0 put in its place shows as 0.00. The route through
    // field targets differs here: it leaves the control empty for the same row.
    const std::optional<Decimal> price = Decimal::from_variant(choice.row.value(QStringLiteral("price")));
    set_mask_number(window->findChild<QLineEdit*>(QStringLiteral("edit_price")), 2,
                    price.value_or(Decimal::from_int(0)));
}

}  // namespace

class tst_lookup : public QObject {
    Q_OBJECT

private slots:
    // The order matters. The application directory has to point to the temporary folder before a
    // cache path is asked for, and the datas folder is made before the files are written. The
    // routes are registered once for the whole run. If a QVERIFY fails here, Qt Test runs none of
    // the test functions.
    void initTestCase()
    {
        QVERIFY(temp_.isValid());
        previous_dir_ = app_dir();
        set_app_dir(temp_.path());
        QVERIFY(QDir(temp_.path()).mkpath(QStringLiteral("datas")));
        QVERIFY(write_all_caches());
        module_ = std::make_unique<TDataModule_m>();
        // Kind 2 lists the operators of the logged-in station. With NA that is U1 and U3; U2 has
        // the ns_code NB and drops out.
        login().login_station_code = QStringLiteral("NA");

        // The first edit shows the chosen name, the two strings keep code and name, and the last
        // edit gets the focus once the choice is written.
        lookup_return::add_remembered_edit(remembered_code, lookup_callerform, &Tlookup_callerform::Edit_station,
                                           &Tlookup_callerform::station_code, &Tlookup_callerform::station_name,
                                           &Tlookup_callerform::Edit_after);
        // The same job by object name: code into one control, name into the other, then the focus
        // to Edit_after. No member of the window is touched.
        lookup_return::add_controls(controls_code, lookup_callerform,
                                    {{QStringLiteral("Edit_code"), lookup_return::Value::Code},
                                     {QStringLiteral("ComboBox_name"), lookup_return::Value::Name}},
                                    QStringLiteral("Edit_after"));
        // The window comes from a function that reads product_callerform at each delivery. A
        // pointer taken here would be null for good.
        lookup_return::add(
            product_code, [] { return static_cast<QWidget*>(product_callerform.data()); }, write_product);
        // Besides code and name, a target can name a field of the row. CLASS is in capitals while
        // the cache calls it class, so the P expected for G2 also shows that case does not count.
        lookup_return::add_controls(product_targets_code, product_callerform,
                                    {{QStringLiteral("Edit_descrno"), lookup_return::Value::Code},
                                     {QStringLiteral("Edit_descr"), lookup_return::Value::Name},
                                     {QStringLiteral("Edit_descren"), QStringLiteral("inv_en")},
                                     {QStringLiteral("Edit_class"), QStringLiteral("CLASS")},
                                     {QStringLiteral("Edit_tax_way"), QStringLiteral("tax_way")},
                                     {QStringLiteral("Edit_country"), QStringLiteral("country")},
                                     {QStringLiteral("edit_price"), QStringLiteral("price")},
                                     {QStringLiteral("combobox_unit"), QStringLiteral("unit")}});
    }

    void cleanupTestCase()
    {
        // The module goes while the application directory still points to the temporary caches it
        // works on; the directory is put back after that.
        module_.reset();
        set_app_dir(previous_dir_);
    }

    void init()
    {
        // Runs before each test function and each of its data rows. Closing the shared queries
        // drops filters and rows left by the test before, and makes the next lookup read its cache
        // file again. That is needed because kinds 1 and 14 take an open query just as they find
        // it.
        module_->close_cache_queries();
    }

    // --- List kinds --------------------------------------------------------------

    void kind_opens_from_cache_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name_title");
        QTest::addColumn<QString>("code_title");
        QTest::addColumn<QStringList>("codes");
        // Names the data row after the kind and decodes the titles as UTF-8. The codes have to be
        // given in sorted order, because shown_codes sorts what it reads.
        const auto row = [](int kind, const char* caption, const char* name, const char* code, QStringList codes) {
            QTest::addRow("%d", kind) << kind << QString::fromUtf8(caption) << QString::fromUtf8(name)
                                      << QString::fromUtf8(code) << codes;
        };
        row(1, "站點資料", "站點", "站點代號", {"KH", "TC", "TP"});
        row(2, "操作員資料", "操作員", "操作員代號", {"U1", "U3"});
        // Kind 3 takes couriers and salesmen alike; kind 33 further down keeps the two rows of the
        // group 業務, so W1 is missing there.
        row(3, "外務員資料", "外務員", "外務員代號", {"W1", "Y1", "Y2"});
        row(5, "目的地資料", "目的地", "目的地代號", {"D1", "D2"});
        row(8, "交貨方資料", "名稱", "代號", {"E1", "E2", "E3"});
        row(9, "代理資料", "名稱", "代號", {"A1"});
        row(10, "客戶資料", "客戶名稱", "客戶代號", {"A1", "C1"});
        row(11, "品名資料", "品名", "品名代號", {"G1", "G2", "G3"});
        row(14, "直屬站點資料", "站點", "站點代號", {"S0", "S1", "S4"});
        row(15, "代理站點資料", "站點", "站點代號", {"S3"});
        row(16, "路線資料", "路線", "路線代號", {"H1", "H2"});
        // Caption and titles are the same as for kind 22, so the rows alone tell the two apart: 22
        // keeps P1, whose way is false, and this one shows both.
        row(17, "應收應付科目", "科目名稱", "科目代號", {"P1", "R1"});
        row(18, "區域資料", "區域名稱", "區域代號", {"Q1", "Q2"});
        row(21, "會計資料", "會計科目", "科目代號", {"F1", "F2"});
        row(22, "應收應付科目", "科目名稱", "科目代號", {"P1"});
        row(27, "財務中心站點資料", "站點", "站點代號", {"TC"});
        row(33, "業務員資料", "業務員", "業務代號", {"Y1", "Y2"});
    }

    void kind_opens_from_cache()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, name_title);
        QFETCH(QString, code_title);
        QFETCH(QStringList, codes);

        // The constructor alone opens and filters the list and sets the titles; the dialog is
        // neither shown nor run here.
        Tsearch_basicdialog d(kind, 0);
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QCOMPARE(d.objectName(), QStringLiteral("search_basicdialog"));
        QCOMPARE(d.windowTitle(), caption);
        QCOMPARE(shown_codes(d.list()), codes);
        // The name comes first in the grid and the code second. The radio buttons follow the same
        // pair, Radio_11 for the name and Radio_12 for the code, and must carry the same titles as
        // the columns.
        QCOMPARE(DBEh->column(0).field, QStringLiteral("station"));
        QCOMPARE(DBEh->column(0).title, name_title);
        QCOMPARE(DBEh->column(1).field, QStringLiteral("stano"));
        QCOMPARE(DBEh->column(1).title, code_title);
        QCOMPARE(child<QRadioButton>(&d, "Radio_11")->text(), name_title);
        QCOMPARE(child<QRadioButton>(&d, "Radio_12")->text(), code_title);
        // One comparison covers both sides: kinds 8 and 27 allow several rows to be highlighted,
        // and the other kinds in the table must not.
        QCOMPARE(DBEh->selectionMode() == QAbstractItemView::ExtendedSelection, kind == 8 || kind == 27);
        // The list is the data module's shared query, not a copy.
        QVERIFY(module_->cache_queries().contains(d.list()));
    }

    // A shared query another form has opened (and maybe filtered) before.
    void kind_over_open_query_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("cache");
        QTest::addColumn<QString>("earlier_filter");
        QTest::addColumn<QStringList>("codes");
        // Kinds 1 and 14 take the query as it is, filter included.
        QTest::newRow("stations keep a filter") << 1 << "stat" << "stattype='2'" << QStringList{"TC"};
        // Opened fresh, kind 14 would drop S2 and S3. Here the query is open already and no filter
        // is added, so all five rows appear.
        QTest::newRow("direct stations keep no filter")
            << 14 << "stat_cw" << "" << QStringList{"S0", "S1", "S2", "S3", "S4"};
        // The others switch the earlier filter off and set their own.
        QTest::newRow("couriers lose the courier filter")
            << 3 << "sector" << "[group]='外務'" << QStringList{"W1", "Y1", "Y2"};
        QTest::newRow("operators of the own station only") << 2 << "staff" << "" << QStringList{"U1", "U3"};
        QTest::newRow("operators: another station's filter goes")
            << 2 << "staff" << "ns_code='NB'" << QStringList{"U1", "U3"};
        // The earlier filter leaves C1 alone. Were the kind's own filter put on top of it, no row
        // would remain; A1 shows that it takes the earlier one's place.
        QTest::newRow("agents refiltered") << 9 << "cust" << "isagent=false" << QStringList{"A1"};
    }

    void kind_over_open_query()
    {
        QFETCH(int, kind);
        QFETCH(QString, cache);
        QFETCH(QString, earlier_filter);
        QFETCH(QStringList, codes);

        // The kind's entry names the query it uses, so the test finds the very object the dialog
        // will take, without a second table of its own.
        const LookupKind* entry = lookup_kind(kind);
        QVERIFY(entry);
        RecordSet* query = nullptr;
        for (RecordSet* q : module_->cache_queries())
            if (q->objectName() == QLatin1String(entry->query))
                query = q;
        QVERIFY(query);
        // Has to happen before the dialog is built, since the constructor looks at whether the
        // query is open.
        QVERIFY(open_local_cache(query, cache));
        if (!earlier_filter.isEmpty())
            QVERIFY(query->set_filter_text(earlier_filter));

        Tsearch_basicdialog d(kind, 0);
        QCOMPARE(d.list(), query);
        QCOMPARE(shown_codes(d.list()), codes);
    }

    void missing_cache_or_unknown_kind_gives_a_closed_list()
    {
        QVERIFY(QFile::rename(cache_file_path("product"), temp_.filePath("product.away")));
        // Puts the file back on every way out, also when a QVERIFY returns early. Otherwise the
        // later product tests would find no list.
        const auto restore = qScopeGuard([&] { QFile::rename(temp_.filePath("product.away"), cache_file_path("product")); });
        {
            // Without the file the caption still comes from the kind; just the list stays closed.
            Tsearch_basicdialog d(11, 0);
            QVERIFY(!d.list()->is_active());
            QCOMPARE(d.windowTitle(), QStringLiteral("品名資料"));
        }
        // A kind without a list: the design-time caption, nothing to choose.
        Tsearch_basicdialog d(35, 0);
        QVERIFY(!d.list()->is_active());
        // Even here list() gives an object that can be asked, but it is one outside the data
        // module's shared queries.
        QVERIFY(!module_->cache_queries().contains(d.list()));
        QCOMPARE(d.windowTitle(), QStringLiteral("站點資料"));

        // Choosing from a closed list writes nothing.
        ScriptedSeam seam;
        // With no row to aim at, the double click goes to a fixed point in the empty grid. The
        // product file is still away, so the lookup of kind 11 below has a closed list.
        seam.on_dialog([](QDialog* dialog) {
            auto* lookup = static_cast<Tsearch_basicdialog*>(dialog);
            auto* DBEh = child<DataGrid>(lookup, "DBEh");
            QTest::mouseDClick(DBEh->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
            return dialog->result();
        });
        QString code = QStringLiteral("old"), name = QStringLiteral("舊");
        QVERIFY(!pick_code_name(code, name, 11));
        QCOMPARE(code, QStringLiteral("old"));
        QCOMPARE(name, QStringLiteral("舊"));
    }

    void destinations_switch_to_name_search()
    {
        Tsearch_basicdialog d(5, 0);
        QVERIFY(show_active(&d));
        // Codes first; names half a second later.
        QVERIFY(child<QRadioButton>(&d, "Radio_12")->isChecked());
        // The editor inside a combo box passes its focus on to the box, so the box is the widget
        // to compare with, not its line edit.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QComboBox>(&d, "ComboBox_search")));
        // Polls until the timer has switched the search over and goes on at once when it has. The
        // long limit is there for slow machines and does not slow down a normal run.
        QTRY_VERIFY_WITH_TIMEOUT(child<QRadioButton>(&d, "Radio_11")->isChecked(), 30000);
        QVERIFY(!d.Timer_station->isActive());

        Tsearch_basicdialog stations(1, 0);
        QVERIFY(show_active(&stations));
        QVERIFY(!stations.Timer_station->isActive());
        // Waits 200 ms longer than the timer would need, so a switch in the stations list would
        // have happened by then.
        QTest::qWait(Tsearch_basicdialog::station_timer_ms + 200);
        QVERIFY(child<QRadioButton>(&stations, "Radio_12")->isChecked());
    }

    // --- The search -------------------------------------------------------------------

    void typing_searches_data()
    {
        QTest::addColumn<bool>("by_name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");  // empty: the row from before

        // H010 to H019 all begin with this; the first in code order is meant. In the same way h2
        // fits H200 to H295 and must stop at H200.
        QTest::newRow("code prefix") << false << "H01" << "H010";
        QTest::newRow("code prefix, lower case typed") << false << "h2" << "H200";
        QTest::newRow("code stored in lower case") << false << "K" << "k100";
        // No code in the list begins with Q, so a search for a code that contains it has to find
        // the row. M0q1 and M9Q9 both do, and the first in order wins.
        QTest::newRow("code only contains it, either case") << false << "Q" << "M0q1";
        QTest::newRow("code nowhere") << false << "Z" << "";
        QTest::newRow("Chinese name") << true << "台中" << "T001";
        QTest::newRow("mixed case name") << true << "kAOH" << "T002";
        QTest::newRow("accented letter only by contains") << true << "É" << "T003";
        QTest::newRow("name nowhere") << true << "無此" << "";
    }

    // A 300-row list: every keystroke searches.
    void typing_searches()
    {
        QFETCH(bool, by_name);
        QFETCH(QString, typed);
        QFETCH(QString, expected);

        // H000 to H295 are 296 rows; the six special ones bring the list to the 302 checked below.
        QList<QVariantList> rows;
        for (int i = 0; i < 296; ++i)
            rows.append({QStringLiteral("H%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("路線%1").arg(i)});
        rows.append(QVariantList{"k100", "甲"});
        rows.append(QVariantList{"M0q1", "乙"});
        rows.append(QVariantList{"M9Q9", "丙"});
        rows.append(QVariantList{"T001", "台中快線"});
        rows.append(QVariantList{"T002", "Kaohsiung線"});
        rows.append(QVariantList{"T003", "éclair線"});
        QVERIFY(write_cache("hub", {text_field("stano"), text_field("station")}, rows));
        // Writes the small caches again on every way out. Other tests expect hub to hold just H1
        // and H2.
        const auto restore = qScopeGuard([] { write_all_caches(); });

        Tsearch_basicdialog d(16, 0);
        QVERIFY(show_active(&d));
        QCOMPARE(d.list()->record_count(), 302);
        if (by_name)
            QTest::mouseClick(child<QRadioButton>(&d, "Radio_11"), Qt::LeftButton);
        // Codes are the search a lookup starts with, so one check serves both cases: the click
        // switched to names, or nothing did.
        QVERIFY(child<QRadioButton>(&d, "Radio_11")->isChecked() == by_name);
        // Start from the seventh row of the list in its searched order.
        d.list()->set_sort(by_name ? QStringLiteral("station") : QStringLiteral("stano"));
        // Counting starts at 0, so in code order this is H006. The cases without a hit must end on
        // the row they started from, and a start on the first row could not be told from a jump to
        // the top.
        d.list()->set_current(6);
        const QString before = current_code(d);

        type_text(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), typed);
        QCOMPARE(current_code(d), expected.isEmpty() ? before : expected);
        // An editable combo box can complete what is typed into it; the text must still read
        // exactly as typed.
        QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->currentText(), typed);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QComboBox>(&d, "ComboBox_search")));
    }

    // 2500 rows: typing leaves the grid alone; Enter searches.
    void long_list_searches_on_enter()
    {
        QList<QVariantList> rows;
        // The codes run from Q0000 to Q2499, so the number in a code is also its row, counted from
        // 0.
        for (int i = 0; i < 2500; ++i)
            rows.append({QStringLiteral("Q%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("區%1").arg(i)});
        QVERIFY(write_cache("area", {text_field("stano"), text_field("station")}, rows));
        const auto restore = qScopeGuard([] { write_all_caches(); });

        Tsearch_basicdialog d(18, 0);
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QVERIFY(show_active(&d));
        QVERIFY(child<QRadioButton>(&d, "Radio_12")->isChecked());
        d.list()->set_current(3);

        type_text(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), QStringLiteral("q1234"));
        // Row 3 from above is still current after five keystrokes, so none of them searched.
        QCOMPARE(current_code(d), QStringLiteral("Q0003"));

        QTest::keyClick(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), Qt::Key_Return);
        QCOMPARE(current_code(d), QStringLiteral("Q1234"));
        // After a hit the box is emptied and the focus goes to the grid, while the lookup stays
        // open. This Enter just searched; choosing takes another one in the grid.
        QVERIFY(child<QComboBox>(&d, "ComboBox_search")->currentText().isEmpty());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(DBEh));
        QVERIFY(d.isVisible());

        // No hit: the text stays, selected for correction.
        type_text(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), QStringLiteral("X9"));
        QTest::keyClick(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), Qt::Key_Return);
        QCOMPARE(current_code(d), QStringLiteral("Q1234"));
        QCOMPARE(child<QComboBox>(&d, "ComboBox_search")->lineEdit()->selectedText(), QStringLiteral("X9"));
        // With the focus in the box and the text selected, the next key typed replaces the whole
        // text.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(child<QComboBox>(&d, "ComboBox_search")));
    }

    // In a short list Enter after typing keeps the found row: emptying the
    // box is no search for "" (which every row begins with).
    void enter_in_short_list_keeps_the_found_row()
    {
        Tsearch_basicdialog d(16, 0);
        auto* DBEh = child<DataGrid>(&d, "DBEh");
        QVERIFY(show_active(&d));
        // H2 is the second row. A search for "" would land on H1, so the check after Enter can
        // tell the two apart.
        type_text(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), QStringLiteral("h2"));
        QCOMPARE(current_code(d), QStringLiteral("H2"));
        QTest::keyClick(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), Qt::Key_Return);
        QVERIFY(child<QComboBox>(&d, "ComboBox_search")->currentText().isEmpty());
        QCOMPARE(current_code(d), QStringLiteral("H2"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(DBEh));
    }

    // The values a search walks are kept between keystrokes; a change of the
    // shared rows (another form posting a row) must be seen.
    void search_sees_changed_rows()
    {
        Tsearch_basicdialog d(16, 0);
        QVERIFY(show_active(&d));
        // This first search fills the kept values; the changes below come after it and make them
        // out of date.
        type_text(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), QStringLiteral("H2"));
        QCOMPARE(current_code(d), QStringLiteral("H2"));

        // The list is the shared query itself, so posting through it is the same as another form
        // doing so. One row changes its code from H1 to H7 and one is added as H5; both must be
        // found by typing.
        RecordSet* rows = d.list();
        QVERIFY(rows->locate(QStringLiteral("stano"), QStringLiteral("H1")));
        QVERIFY(rows->edit());
        QVERIFY(rows->set_field(QStringLiteral("stano"), QStringLiteral("H7")));
        QVERIFY(rows->post());
        QVERIFY(rows->append());
        QVERIFY(rows->set_field(QStringLiteral("stano"), QStringLiteral("H5")));
        QVERIFY(rows->post());

        // type_text adds to what the box holds, so without this the search would be for H2H5.
        child<QComboBox>(&d, "ComboBox_search")->clearEditText();
        type_text(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), QStringLiteral("H5"));
        QCOMPARE(current_code(d), QStringLiteral("H5"));
        child<QComboBox>(&d, "ComboBox_search")->clearEditText();
        type_text(child<QComboBox>(&d, "ComboBox_search")->lineEdit(), QStringLiteral("H7"));
        QCOMPARE(current_code(d), QStringLiteral("H7"));
    }

    // --- Choosing ------------------------------------------------------------------------

    void choice_stays_with_its_lookup_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("double click") << int(Act::DoubleClick) << true;
        QTest::newRow("Enter in the grid") << int(Act::Enter) << true;
        QTest::newRow("Esc") << int(Act::Escape) << false;
    }

    // Each lookup keeps its own choice: one that follows a lookup that chose
    // 台北站 starts without a choice.
    void choice_stays_with_its_lookup()
    {
        QFETCH(int, how);
        QFETCH(bool, chosen);

        ScriptedSeam seam;
        QString code, name;
        // The handler must be set before the call, because pick_code_name runs the dialog and
        // comes back after it is closed. This first lookup leaves a choice behind that the second
        // must not see.
        seam.on_dialog(act(Act::DoubleClick, QStringLiteral("TP")));
        QVERIFY(pick_code_name(code, name, 1));
        QCOMPARE(code, QStringLiteral("TP"));
        bool started_empty = false;
        // Looks at the choice before anything is done in the dialog, then builds the handler for
        // the wanted act and calls it at once. Capturing by reference is fine, as the handler runs
        // while this function is still waiting.
        seam.on_dialog([&](QDialog* dialog) {
            const auto* lookup = static_cast<Tsearch_basicdialog*>(dialog);
            started_empty = lookup->chosen_code().isEmpty() && lookup->chosen_name().isEmpty();
            return act(Act(how), QStringLiteral("KH"))(dialog);
        });
        // Set anew, because the first lookup wrote TP into both. After Esc these values must be
        // left as they are.
        code = QStringLiteral("old");
        name = QStringLiteral("舊");
        QCOMPARE(pick_code_name(code, name, 1), chosen);
        QVERIFY(started_empty);
        QCOMPARE(seam.dialogs(), QStringList(2, QStringLiteral("search_basicdialog")));
        QCOMPARE(code, chosen ? QStringLiteral("KH") : QStringLiteral("old"));
        QCOMPARE(name, chosen ? QStringLiteral("Kaohsiung") : QStringLiteral("舊"));
        // The last lookup outlives its run, hidden, so its choice can still be read. After Esc
        // that choice is empty, not the TP of the lookup before.
        QVERIFY(search_basicdialog);
        QVERIFY(!search_basicdialog->isVisible());
        QCOMPARE(search_basicdialog->chosen_code(), chosen ? QStringLiteral("KH") : QString());
        QCOMPARE(search_basicdialog->chosen_name(), chosen ? QStringLiteral("Kaohsiung") : QString());
    }

    // Several rows highlighted, the row under the cursor returned.
    void multi_selection_returns_the_current_row()
    {
        ScriptedSeam seam;
        int selected = 0;
        seam.on_dialog([&](QDialog* dialog) {
            auto* d = static_cast<Tsearch_basicdialog*>(dialog);
            auto* DBEh = child<DataGrid>(d, "DBEh");
            // Rows 0, 2 and 1 in this order leave row 1 current, in the middle of the selection,
            // so neither its first nor its last row could pass for it.
            click_row(DBEh, 0);
            click_row(DBEh, 2, Qt::ControlModifier);
            click_row(DBEh, 1, Qt::ControlModifier);
            selected = int(DBEh->selectionModel()->selectedRows().size());
            QTest::keyClick(DBEh, Qt::Key_Return);
            return dialog->result();
        });
        QString code, name;
        QVERIFY(pick_code_name(code, name, 8));
        QCOMPARE(selected, 3);
        // Compares with the second row of the query itself and not with a fixed code, so the test
        // does not depend on the order of the cache.
        const RecordSet& rows = module_->ADOQuery_ctrno8;
        QCOMPARE(code, rows.value(1, QStringLiteral("stano")).toString());
        QCOMPARE(name, rows.value(1, QStringLiteral("station")).toString());
    }

    void empty_list_writes_empty_texts()
    {
        {
            // A list emptied after a choice: the choice goes.
            Tsearch_basicdialog d(21, 0);
            // Called directly, without running the dialog: it takes the current row as the choice.
            // With no row left, the second call must clear code, name and row instead of keeping
            // the old ones.
            d.return_choice();
            QCOMPARE(d.chosen_code(), d.list()->field(QStringLiteral("stano")).toString());
            QVERIFY(!d.chosen_code().isEmpty());
            QVERIFY(d.list()->set_filter(Filter::eq(QStringLiteral("stano"), QStringLiteral("none"))));
            QCOMPARE(d.list()->record_count(), 0);
            d.return_choice();
            QVERIFY(d.chosen_code().isEmpty());
            QVERIFY(d.chosen_name().isEmpty());
            QVERIFY(d.choice().row.is_empty());
            // The filter sits on the shared query and would outlast this dialog.
            d.list()->clear_filter();
        }
        QVERIFY(write_cache("feelist", {text_field("stano"), text_field("station")}, {}));
        const auto restore = qScopeGuard([] { write_all_caches(); });
        // The query is still open with the old rows; closing it makes the next lookup read the
        // emptied file. A cache without rows gives an open list with nothing in it, unlike a
        // missing one, which leaves the list closed.
        module_->close_cache_queries();
        Tsearch_basicdialog d(21, 0);
        QVERIFY(d.list()->is_active());
        d.return_choice();
        QVERIFY(d.chosen_code().isEmpty());
        QVERIFY(d.chosen_name().isEmpty());
    }

    // --- Launchers ----------------------------------------------------------------------

    void launchers_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<int>("how");
        for (const char* launcher : {"button edit", "edit", "code and name", "controls"}) {
            QTest::addRow("%s, chosen", launcher) << QString::fromLatin1(launcher) << int(Act::DoubleClick);
            QTest::addRow("%s, Esc", launcher) << QString::fromLatin1(launcher) << int(Act::Escape);
        }
    }

    void launchers()
    {
        QFETCH(QString, launcher);
        QFETCH(int, how);
        const bool choose = Act(how) != Act::Escape;

        // Declared before its children, the window is destroyed after them. Each child leaves its
        // parent first, so the window does not try to delete an object on the stack.
        QWidget window;
        TButtonEdit button_edit(&window);
        QLineEdit edit(&window);
        QComboBox combo(&window);
        combo.setEditable(true);
        button_edit.setText(QStringLiteral("舊站"));
        button_edit.strcurrstano = QStringLiteral("OLD");
        button_edit.strcurrstation = QStringLiteral("舊站");
        edit.setText(QStringLiteral("舊站"));
        combo.setEditText(QStringLiteral("舊站"));
        QString code = QStringLiteral("OLD"), name = QStringLiteral("舊站");

        // An earlier choice must not leak into this lookup.
        ScriptedSeam seam;
        // The earlier TP goes into variables of its own, so if TP turns up in the targets below it
        // can have come just from the lookup.
        QString earlier_code, earlier_name;
        seam.on_dialog(act(Act::DoubleClick, QStringLiteral("TP")));
        QVERIFY(pick_code_name(earlier_code, earlier_name, 1));
        seam.on_dialog(act(Act(how), QStringLiteral("TC")));
        bool result = false;
        QStringList got;
        // Each launcher keeps its result in other places. got brings them into one order, code,
        // name and shown text, and a launcher with two results repeats the name as the third.
        if (launcher == "button edit") {
            result = pick_into_button_edit(&button_edit, 1);
            got = {button_edit.strcurrstano, button_edit.strcurrstation, button_edit.text()};
        } else if (launcher == "edit") {
            result = pick_into_edit(&edit, code, name, 1);
            got = {code, name, edit.text()};
        } else if (launcher == "code and name") {
            result = pick_code_name(code, name, 1);
            got = {code, name, name};
        } else {
            result = pick_into_controls(&edit, &combo, 1);
            got = {edit.text(), combo.currentText(), combo.currentText()};
        }
        QCOMPARE(result, choose);
        // For the controls the first entry is the edit's text, which was 舊站 before and not a code.
        // After Esc the expected list has to say so, while the other launchers still have OLD
        // there.
        const QStringList expected = choose ? QStringList{"TC", "台中站", "台中站"}
                                            : QStringList{launcher == "controls" ? "舊站" : "OLD", "舊站", "舊站"};
        QCOMPARE(got, expected);
    }

    // --- The return table --------------------------------------------------------------

    void return_table_writes_into_the_window_data()
    {
        QTest::addColumn<int>("caller");
        QTest::addColumn<QString>("window");  // "open", "closed", "deleted"
        QTest::addColumn<bool>("written");
        QTest::newRow("remembered edit") << remembered_code << "open" << true;
        QTest::newRow("code and name controls") << controls_code << "open" << true;
        QTest::newRow("remembered edit, window closed") << remembered_code << "closed" << false;
        QTest::newRow("controls, window gone") << controls_code << "deleted" << false;
    }

    void return_table_writes_into_the_window()
    {
        QFETCH(int, caller);
        QFETCH(QString, window);
        QFETCH(bool, written);

        // On the heap because the handler may delete it. The guard holds a QPointer, which is null
        // by then, and deleting null does nothing.
        auto* form = new Tlookup_callerform;
        const auto release = qScopeGuard([form = QPointer<Tlookup_callerform>(form)] { delete form.data(); });
        lookup_callerform = form;
        QVERIFY(show_active(form));
        // The focus starts away from Edit_after, so finding it there at the end shows that the
        // route moved it.
        form->Edit_station->setFocus();
        for (QLineEdit* e : {form->Edit_station, form->Edit_code})
            e->setText(QStringLiteral("old"));
        form->ComboBox_name->setEditText(QStringLiteral("old"));

        ScriptedSeam seam;
        // Runs while the lookup is open, so the window is there when the lookup starts and gone
        // when the choice arrives. The user still chooses KH in each case.
        seam.on_dialog([&](QDialog* dialog) {
            // The window goes while the lookup is open.
            if (window == "closed")
                form->close();
            else if (window == "deleted")
                delete form;
            return act(Act::DoubleClick, QStringLiteral("KH"))(dialog);
        });
        // The answer is true in all four cases, also when the window is closed or deleted, so it
        // does not tell whether anything was written.
        QVERIFY(open_lookup(1, caller));
        // The choice went to the window, not to the lookup's own.
        QVERIFY(search_basicdialog->chosen_code().isEmpty());
        // form dangles from here on; the QPointer is all that may be asked. A closed window still
        // exists, so its controls can be read below.
        if (window == "deleted") {
            QVERIFY(!lookup_callerform);
            return;
        }
        if (caller == remembered_code) {
            QCOMPARE(form->Edit_station->text(), written ? QStringLiteral("Kaohsiung") : QStringLiteral("old"));
            QCOMPARE(form->station_code, written ? QStringLiteral("KH") : QString());
            QCOMPARE(form->station_name, written ? QStringLiteral("Kaohsiung") : QString());
        } else {
            QCOMPARE(form->Edit_code->text(), written ? QStringLiteral("KH") : QStringLiteral("old"));
            QCOMPARE(form->ComboBox_name->currentText(), written ? QStringLiteral("Kaohsiung") : QStringLiteral("old"));
        }
        // Asks the window for its own focus widget, which does not depend on the window being
        // active again after the lookup.
        if (written)
            QCOMPARE(form->focusWidget(), static_cast<QWidget*>(form->Edit_after));
    }

    void route_takes_the_chosen_row_data()
    {
        QTest::addColumn<int>("caller");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("texts");  // the eight controls, unit last
        // The routes differ in the price alone. By hand, 12.5 is padded to ten characters and NULL
        // becomes 0.00; through field targets it is 12.50 without padding, and NULL stays empty.
        QTest::newRow("by hand") << product_code << "G2"
                                 << QStringList{"G2", "包裹", "PARCEL", "P", "T2", "JP", "     12.50", "件"};
        QTest::newRow("by hand, NULL fields") << product_code << "G3"
                                              << QStringList{"G3", "樣品", "", "S", "T1", "CN", "      0.00", "個"};
        QTest::newRow("field targets") << product_targets_code << "G2"
                                       << QStringList{"G2", "包裹", "PARCEL", "P", "T2", "JP", "12.50", "件"};
        QTest::newRow("field targets, NULL fields") << product_targets_code << "G3"
                                                    << QStringList{"G3", "樣品", "", "S", "T1", "CN", "", "個"};
    }

    // A route gets the whole row chosen, not only its code and name: a
    // product fills eight controls of the calling window from one row.
    void route_takes_the_chosen_row()
    {
        QFETCH(int, caller);
        QFETCH(QString, code);
        QFETCH(QStringList, texts);

        auto* form = new Tproduct_callerform;
        // A raw pointer is enough here, since nothing else deletes the window during the test.
        const auto release = qScopeGuard([form] { delete form; });
        product_callerform = form;
        QVERIFY(show_active(form));
        ScriptedSeam seam;
        seam.on_dialog(act(Act::Enter, code));
        QVERIFY(open_lookup(11, caller));
        QCOMPARE(form->texts(), texts);
    }

    // The launcher for a caller that takes other fields itself: the row as
    // the list holds it, field names without regard to case.
    void launcher_hands_over_the_row()
    {
        ScriptedSeam seam;
        seam.on_dialog(act(Act::DoubleClick, QStringLiteral("G2")));
        lookup_return::Choice choice;
        QVERIFY(pick_choice(choice, 11));
        QCOMPARE(choice.code, QStringLiteral("G2"));
        QCOMPARE(choice.name, QStringLiteral("包裹"));
        QVERIFY(choice.row.has(QStringLiteral("INV_EN")));
        QCOMPARE(choice.row.value(QStringLiteral("Inv_En")).toString(), QStringLiteral("PARCEL"));
        // value() gives the price as stored and text() gives it with the field's two decimals, so
        // 12.5 reads as 12.50 both through Decimal and as text.
        const std::optional<Decimal> price = Decimal::from_variant(choice.row.value(QStringLiteral("price")));
        QVERIFY(price);
        QCOMPARE(price->to_string(2), QStringLiteral("12.50"));
        QCOMPARE(choice.row.text(QStringLiteral("price")), QStringLiteral("12.50"));
        // The whole product row comes along, stano and station included. A field it does not have
        // gives an invalid value and an empty text, and has() tells that apart from a NULL.
        QCOMPARE(choice.row.fields().size(), 8);
        QVERIFY(!choice.row.has(QStringLiteral("weight")));
        QVERIFY(!choice.row.value(QStringLiteral("weight")).isValid());
        QCOMPARE(choice.row.text(QStringLiteral("weight")), QString());

        // Esc leaves the caller's choice alone.
        seam.on_dialog(act(Act::Escape));
        // The same choice object goes in again, still holding G2. After Esc it must keep its code
        // and its row.
        QVERIFY(!pick_choice(choice, 11));
        QCOMPARE(choice.code, QStringLiteral("G2"));
        QCOMPARE(choice.row.value(QStringLiteral("unit")).toString(), QStringLiteral("件"));
    }

    void unknown_caller_code_is_logged()
    {
        QVERIFY(!lookup_return::has(4242));
        ScriptedSeam seam;
        seam.on_dialog(act(Act::Enter, QStringLiteral("TP")));
        // Has to stand before the call and covers one message. Qt Test fails the test if the
        // message does not come, so this checks the warning and does not just silence it.
        QTest::ignoreMessage(QtWarningMsg, "lookup: no window takes the choice of caller code 4242");
        QVERIFY(open_lookup(1, 4242));
        QVERIFY(search_basicdialog->chosen_code().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, "lookup: no window takes the choice of caller code 4242");
        // Straight to the table, without a lookup. deliver answers false for a code without a
        // route, whereas open_lookup above answered true.
        QVERIFY(!lookup_return::deliver(4242, {QStringLiteral("TP"), QStringLiteral("台北站")}));
    }

private:
    // Members are destroyed in reverse order, so the data module goes before the folder with its
    // caches is removed, also when cleanupTestCase did not run.
    QTemporaryDir temp_;
    QString previous_dir_;
    std::unique_ptr<TDataModule_m> module_;
};

QTEST_MAIN(tst_lookup)
#include "tst_lookup.moc"
