#include "aboutdlg.h"

#include "company.h"
#include "mycommon.h"
#include "namedcontrol.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

Taboutdialog::Taboutdialog(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("aboutdialog"));
    setWindowTitle(QStringLiteral("關于系統"));

    const auto caption = [this](const char* name, const QString& text) {
        return make_control<QLabel>(Panel1, name, text);
    };
    Label1 = caption("Label1", QStringLiteral("軟件名稱："));
    Label2 = caption("Label2", QStringLiteral("版本："));
    Label3 = caption("Label3", QStringLiteral("版權："));
    Label4 = caption("Label4", QStringLiteral("開發公司："));
    Label5 = caption("Label5", QStringLiteral("Email："));
    Label6 = caption("Label6", QStringLiteral("電話："));
    Label_name = caption("Label_name", product_name);
    Label_version = caption("Label_version", QString());
    Label_copyright = caption("Label_copyright", copyright);
    Label_company = caption("Label_company", developer);
    Label_email = caption("Label_email", QString());
    Label_tel = caption("Label_tel", QString());

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(24, 16, 24, 12);
    grid->setHorizontalSpacing(12);
    const QList<std::pair<QLabel*, QLabel*>> rows = {{Label1, Label_name},     {Label2, Label_version},
                                                     {Label3, Label_copyright}, {Label4, Label_company},
                                                     {Label5, Label_email},    {Label6, Label_tel}};
    // The place in the list is the grid row, so another pair in the list is enough for another
    // line. The values can be selected with the mouse, which lets a user copy the e-mail address
    // or telephone.
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows.at(i).first, i, 0, Qt::AlignRight);
        grid->addWidget(rows.at(i).second, i, 1);
        rows.at(i).second->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("關閉"));
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    add_button_row({BitBtn_close}, true);
}

Taboutdialog::~Taboutdialog() = default;

QString Taboutdialog::version_caption(const QString& program_file)
{
    QString text;
    file_version_text(program_file, text);
    return text + QStringLiteral("版");
}

void Taboutdialog::FormShow()
{
    TdialogForm::FormShow();
    Label_version->setText(version_caption(QCoreApplication::applicationFilePath()));
    Label_email->setText(company().company_email);
    Label_tel->setText(company().company_tel);
}
