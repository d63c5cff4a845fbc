/*
 * Shows the operating notes in a read-only memo. The text is read from disk again at each show, so
 * an edited notes file appears the next time the window is shown.
 */
#include "about1frm.h"

#include "apppath.h"
#include "big5.h"
#include "namedcontrol.h"

#include <QFile>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

Tabout1Form::Tabout1Form(QWidget* parent) : TdialogForm(parent)
{
    setObjectName(QStringLiteral("about1Form"));
    setWindowTitle(QStringLiteral("操作事宜"));
    resize(640, 480);

    Memo1 = make_control<QPlainTextEdit>(Panel1, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);

    BitBtn_close = make_button(this, "BitBtn_close", QStringLiteral("關閉"));
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    add_button_row({BitBtn_close}, true);
}

Tabout1Form::~Tabout1Form() = default;

QString Tabout1Form::read_notes(const QString& path)
{
    QFile file(path);
    // A path that is empty or cannot be opened gives an empty text, so the memo stays blank and no
    // message appears.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // UTF-8 is tested first and Big5 is the fallback: 中 is A4 A4 in Big5, and no UTF-8 character
    // can begin with A4, so such a file fails the test.
    QString text = is_valid_utf8(bytes) ? QString::fromUtf8(bytes) : from_big5(bytes);
    // Files written on Windows end their lines with CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

void Tabout1Form::FormShow()
{
    TdialogForm::FormShow();
    Memo1->setPlainText(read_notes(app_path(notes_file)));
}
