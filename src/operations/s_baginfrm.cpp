/*
 * Looks up stored bagging scans on the server, either by bag or by waybill, and prints the result.
 * The current tab decides which edit is read, which statement is built and which print template
 * goes with it. BitBtn3Click runs that query into ADOQuery, which feeds the totals in the status
 * bar and later the print. A failed query sets the totals to zero, and printing does nothing
 * without an open, non-empty result.
 */
#include "s_baginfrm.h"

#include "bagquery.h"
#include "bitbtn.h"
#include "company.h"
#include "datagrid.h"
#include "edit_new.h"
#include "focuscolour.h"
#include "gridcolumns.h"
#include "linkstate.h"
#include "namedcontrol.h"
#include "recordset.h"
#include "reportprint.h"
#include "seam.h"
#include "serverlink.h"
#include "statformparts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

Ts_bagin_form::Ts_bagin_form(QWidget* parent) : TtabletoolForm(parent)
{
    setObjectName(form_name);
    setWindowTitle(caption);
    // These buttons come from the base form and have no use here, since this form only queries and
    // prints.
    for (TBitBtn* unused : {BitBtn_add, BitBtn_save, BitBtn_edit, BitBtn_delete})
        unused->hide();
    BitBtn_select->show();

    auto* header = make_control<QFrame>(Panel1, "Panel_query");
    PageControl1 = make_control<QTabWidget>(header, "PageControl1");
    // The pages start without a parent; addTab below hands them to the tab control, which then
    // owns them.
    TabSheet1 = make_control<QWidget>(nullptr, "TabSheet1");
    TabSheet2 = make_control<QWidget>(nullptr, "TabSheet2");
    Label_bagno = make_control<QLabel>(TabSheet1, "Label_bagno", QStringLiteral("請輸入袋號"));
    Edit_bagno = make_control<TEdit_new>(TabSheet1, "Edit_bagno");
    Edit_bagno->setMinimumWidth(220);
    Label_jobno = make_control<QLabel>(TabSheet2, "Label_jobno", QStringLiteral("請輸入運單號碼"));
    Edit_jobno = make_control<TEdit_new>(TabSheet2, "Edit_jobno");
    Edit_jobno->setMinimumWidth(220);
    for (const auto& [page, label, edit] : {std::tuple(TabSheet1, Label_bagno, Edit_bagno),
                                            std::tuple(TabSheet2, Label_jobno, Edit_jobno)}) {
        auto* row = new QHBoxLayout(page);
        row->addWidget(label);
        row->addWidget(edit);
        row->addStretch(1);
    }
    // The order of the two tabs matters: index 0 is read as the bag query and any other index as
    // the waybill query, both here and in BitBtn3Click.
    PageControl1->addTab(TabSheet1, QStringLiteral("按袋號查詢運單"));
    PageControl1->addTab(TabSheet2, QStringLiteral("按運單查詢袋號"));
    BitBtn3 = make_button<TBitBtn>(header, "BitBtn3", QStringLiteral("查詢"));
    auto* header_row = new QHBoxLayout(header);
    header_row->setContentsMargins(4, 2, 4, 2);
    header_row->addWidget(PageControl1, 1);
    header_row->addWidget(BitBtn3, 0, Qt::AlignBottom);
    header_layout()->addWidget(header);

    DBEh->set_columns({{"date", "裝袋時間"},   {"bagno", "袋號"},        {"jobno", "運單號碼"},
                       {"pcs", "件數"},        {"actual", "實重"},       {"manino", "倉單號碼"},
                       {"hub", "路線"},        {"dest", "目的代號"},     {"enaddr2", "目的地"},
                       {"clno", "客戶代號"},   {"shipp", "客戶名稱"},    {"consin", "收件公司"},
                       {"cnaddr", "收件地址"}, {"loc_code", "站點代號"}, {"loc_name", "站點名稱"}});

    StatusBar = statform::status_bar(this, QStringLiteral("StatusBar"), 6, 70);
    // Inserting at Panel2's own index places the status bar directly above that panel.
    form_layout()->insertWidget(form_layout()->indexOf(Panel2), StatusBar);
    // Writes into the panels, so the status bar must exist by now.
    set_totals(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.00"));

    // These captions stand in the same order as search_fields in FormShow: 運單號碼 with jobno, 路線
    // with hub, and so on. A change to one list needs the same change to the other. Radio buttons
    // beyond the five captions are hidden.
    const QStringList titles = {"運單號碼", "路線", "目的代號", "目的地", "客戶代號"};
    const QList<QRadioButton*> all = radios();
    for (int i = 0; i < all.size(); ++i) {
        all.at(i)->setVisible(i < titles.size());
        if (i < titles.size())
            all.at(i)->setText(titles.at(i));
    }

    for (TEdit_new* e : {Edit_bagno, Edit_jobno})
        e->installEventFilter(this);
    // Connected after the tabs are added, because adding the first page already changes the
    // current index and would move the focus during construction.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { focus_field(index == 0 ? Edit_bagno : Edit_jobno); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn_print, &QPushButton::clicked, this, [this] { BitBtn_printClick(); });
}

Ts_bagin_form::~Ts_bagin_form() = default;

void Ts_bagin_form::FormShow()
{
    TtabletoolForm::FormShow();
    search_fields = {"jobno", "hub", "dest", "enaddr2", "clno"};
    PageControl1->setCurrentIndex(0);
    // Needed as well as the tab change: setting index 0 when it is already current sends no
    // signal, so the connected handler would not set the focus.
    focus_field(Edit_bagno);
}

bool Ts_bagin_form::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Edit_bagno || watched == Edit_jobno) && event->type() == QEvent::KeyPress) {
        const auto* k = static_cast<const QKeyEvent*>(event);
        // The keypad's Enter carries the keypad modifier, so that bit is masked out before testing
        // that no modifier is held. Enter only moves the focus to the query button; it does not
        // start the query.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            BitBtn3->setFocus();
            return true;
        }
        // Other keys go straight to the edit, without passing through the base's filter.
        return false;
    }
    return TtabletoolForm::eventFilter(watched, event);
}

// Fills the six panels as three pairs of caption and value, so the values land in panels 1, 3 and
// 5. The panel count given to the status bar in the constructor has to match this list.
void Ts_bagin_form::set_totals(const QString& rows, const QString& pieces, const QString& weight)
{
    const QStringList texts = {QStringLiteral("票數"), rows, QStringLiteral("件數"), pieces, QStringLiteral("實重"),
                               weight};
    for (int i = 0; i < texts.size(); ++i)
        statform::panel(StatusBar, i)->setText(texts.at(i));
}

void Ts_bagin_form::show_totals()
{
    // The columns are summed by name, so the results of both queries need pcs and actual.
    const bagquery::Totals t = bagquery::totals(*ADOQuery, QStringLiteral("pcs"), QStringLiteral("actual"));
    set_totals(QString::number(t.rows), QString::number(t.count_sum), bagquery::amount_text(t.decimal_sum));
}

void Ts_bagin_form::BitBtn3Click()
{
    const bool by_bag = PageControl1->currentIndex() == 0;
    TEdit_new* edit = by_bag ? Edit_bagno : Edit_jobno;
    const QString text = edit->text().trimmed();
    // Written back only when trimming changed something, so the field shows the number that is
    // really searched.
    if (text != edit->text())
        edit->setText(text);
    // A blank number sends nothing to the server, and the previous result and totals stay as they
    // are.
    if (text.isEmpty()) {
        focus_field(edit);
        return;
    }
    const bagquery::Statement s = by_bag ? bagquery::bagging_by_bag(text) : bagquery::bagging_by_waybill(text);
    // Fixed together with the statement, so the print fits the query that was run even if the user
    // changes tabs afterwards.
    print_template_ = by_bag ? bagquery::report_by_bag : bagquery::report_by_waybill;

    DbError error;
    bool opened = false;
    // Without a link, opened simply stays false and the common failure path below is taken. With
    // one, a connection error stops the statement from being run.
    if (ADOQuery_link) {
        const QSqlDatabase db = ADOQuery_link->database(&error);
        opened = !error.is_error() && bagquery::open(ADOQuery, db, s, &error);
    }
    if (!opened) {
        set_totals(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0.00"));
        // The general message is added only if handle_db_error returns true.
        if (handle_db_error(this, error.text))
            seam::error(this, text_query_failed);
        return;
    }
    show_totals();
    ADOQuery->first();
}

void Ts_bagin_form::BitBtn_printClick()
{
    if (!ADOQuery->is_active() || ADOQuery->is_empty() || print_template_.isEmpty())
        return;
    // Sorts the grid by scan time before the job that carries its record set is run.
    sort_grid_initially(DBEh, QStringLiteral("date"));
    ReportJob job;
    job.file = print_template_;
    job.datasets = {{QStringLiteral("ADOQuery"), ADOQuery}};
    job.memos = {{QStringLiteral("Memo_companyname"), company().company_cname},
                 {QStringLiteral("Memo_datetime"), report_print_time_text()}};
    run_report(this, job);
}
