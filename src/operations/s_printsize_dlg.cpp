/*
 * Builds the paper dialog and ties its list to the papers of the station's printer.ini.
 * create_for_report() stores the report key before load_papers() fills papers_ and ListBox side by
 * side, row for row; a selection then finds its size by its row in papers_. Setting the default
 * first saves the choice, then updates the shared list paper, then loads everything again so that
 * the mark moves.
 */
#include "s_printsize_dlg.h"

#include "listpaper.h"
#include "namedcontrol.h"
#include "seam.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only added to the text shown; Paper::name keeps the bare name that is saved.
const QString current_mark = QStringLiteral("(當前紙張)");

}  // namespace

Ts_printsize_dialog::Ts_printsize_dialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("s_printsize_dialog"));
    setWindowTitle(QStringLiteral("紙張設置"));
    resize(420, 300);

    GroupBox_papers = make_control<QGroupBox>(Panel1, "GroupBox_papers", QStringLiteral("當前可選紙張"));
    ListBox = make_control<QListWidget>(GroupBox_papers, "ListBox");
    ListBox->setSelectionMode(QAbstractItemView::SingleSelection);

    GroupBox_unit = make_control<QGroupBox>(Panel1, "GroupBox_unit", QStringLiteral("單位:0.1mm"));
    Label1 = make_control<QLabel>(GroupBox_unit, "Label1", QStringLiteral("寬度:"));
    Label2 = make_control<QLabel>(GroupBox_unit, "Label2", QStringLiteral("高度:"));
    Label_width = make_control<QLabel>(GroupBox_unit, "Label_width");
    Label_height = make_control<QLabel>(GroupBox_unit, "Label_height");
    Label3 = make_control<QLabel>(GroupBox_unit, "Label3", QStringLiteral("mm"));
    Label4 = make_control<QLabel>(GroupBox_unit, "Label4", QStringLiteral("mm"));
    for (QLabel* value : {Label_width, Label_height}) {
        value->setMinimumWidth(60);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    // Papers are added and removed in printer.ini itself.
    BitBtn_add = make_button(Panel1, "BitBtn_add", QStringLiteral("新增紙張"));
    BitBtn_delete = make_button(Panel1, "BitBtn_delete", QStringLiteral("刪除紙張"));
    BitBtn_add->hide();
    BitBtn_delete->hide();
    BitBtn_default = make_button(Panel1, "BitBtn_default", QStringLiteral("設置默認值"));
    BitBtn_close = make_button(Panel1, "BitBtn_close", QStringLiteral("關閉"));

    auto* papers = new QVBoxLayout(GroupBox_papers);
    papers->addWidget(ListBox);

    auto* size = new QGridLayout(GroupBox_unit);
    size->addWidget(Label1, 0, 0);
    size->addWidget(Label_width, 0, 1);
    size->addWidget(Label3, 0, 2);
    size->addWidget(Label2, 1, 0);
    size->addWidget(Label_height, 1, 1);
    size->addWidget(Label4, 1, 2);
    // The empty last row takes the spare height and keeps the two size rows at the top.
    size->setRowStretch(2, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox_unit);
    right->addWidget(BitBtn_add);
    right->addWidget(BitBtn_delete);
    right->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(GroupBox_papers, 1);
    top->addLayout(right);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn_default);
    buttons->addWidget(BitBtn_close);

    auto* client = new QVBoxLayout(Panel1);
    client->setContentsMargins(10, 10, 10, 8);
    client->addLayout(top, 1);
    client->addLayout(buttons);

    // The selection, not the current row: focus alone makes a row current.
    connect(ListBox, &QListWidget::itemSelectionChanged, this, [this] { show_paper(selected_row()); });
    connect(BitBtn_default, &QPushButton::clicked, this, &Ts_printsize_dialog::BitBtn_defaultClick);
    // The handler is inherited; this dialog declares no BitBtn1Click itself.
    connect(BitBtn_close, &QPushButton::clicked, this, &Ts_printsize_dialog::BitBtn1Click);
}

Ts_printsize_dialog::~Ts_printsize_dialog() = default;

Ts_printsize_dialog* Ts_printsize_dialog::create_for_report(QWidget* owner, const QString& report_key)
{
    auto* form = new Ts_printsize_dialog(owner);
    // The key must be set before load_papers(), which uses it to find the current paper.
    form->report_key_ = report_key;
    form->load_papers();
    return form;
}

void Ts_printsize_dialog::load_papers()
{
    // Clearing and selecting would fire the selection signal while papers_ and ListBox are out of
    // step, so signals are held back and show_paper() is called once at the end.
    const QSignalBlocker quiet(ListBox);
    ListBox->clear();
    papers_.clear();
    const QString current = report_paper_name(report_key_);
    int selected = -1;
    for (const QString& name : printer_papers()) {
        // A paper that cannot be read ends the list there: the papers read
        // so far stay selectable.
        const std::optional<ReportPage> page = read_paper(name);
        // With five papers and the third unreadable, two are listed; if the report's paper came
        // later, nothing is selected and the sizes stay blank.
        if (!page)
            break;
        const bool is_current = name.compare(current, Qt::CaseInsensitive) == 0;
        papers_.append({name, *page, is_current});
        ListBox->addItem(is_current ? name + current_mark : name);
        // The first match wins: if A4 and a4 are both listed, both carry the mark but the upper
        // one is selected.
        if (is_current && selected < 0)
            selected = papers_.size() - 1;
    }
    ListBox->setCurrentRow(selected);
    show_paper(selected);
}

int Ts_printsize_dialog::selected_row() const
{
    const QList<QListWidgetItem*> chosen = ListBox->selectedItems();
    return chosen.isEmpty() ? -1 : ListBox->row(chosen.first());
}

void Ts_printsize_dialog::show_paper(int row)
{
    // Row -1, the answer of selected_row() for no selection, blanks both labels.
    const bool valid = row >= 0 && row < papers_.size();
    Label_width->setText(valid ? QString::number(papers_.at(row).page.width) : QString());
    Label_height->setText(valid ? QString::number(papers_.at(row).page.height) : QString());
}

void Ts_printsize_dialog::BitBtn_defaultClick()
{
    const int row = selected_row();
    if (row < 0 || row >= papers_.size() || papers_.at(row).current)
        return;
    const Paper chosen = papers_.at(row);
    // Saved first: if that fails, the shared list paper and the marks stay as they were.
    if (!set_report_paper(report_key_, chosen.name)) {
        seam::error(this, QStringLiteral("紙張設置保存失敗！！！"));
        return;
    }
    // The list print never takes a paper without width, as when it reads
    // its paper at the start.
    const ReportPage& p = chosen.page;
    // A width above 0 copies the four page values; a width of 0 resets the list paper to its
    // defaults instead, though the report keeps the chosen name.
    list_paper() = p.width > 0 ? ListPaper{p.size_code, p.width, p.height, p.bin} : ListPaper{};
    load_papers();
}
