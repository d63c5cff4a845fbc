// What windows of the menu show before they are filled: no visible caption
// of a list or statistics window is a control's objectName ("Radio_11"), a
// designer's name of that shape, or empty on a choice the user can click;
// date pickers show the program's one date form unless the window has its
// own.

#include "mainmenu.h"
#include "modules.h"
#include "formregistry.h"
#include "scriptedseam.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// A designer's default name: a word of Latin letters, an optional
// underscore and a number ("Radio_11", "Label3", "BitBtn1").
bool looks_like_a_name(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("\\b[A-Za-z]{3,}_?\\d+\\b"));
    return name.match(text).hasMatch();
}

QStringList caption_faults(QWidget* form)
{
    QStringList faults;
    const auto check = [&](QWidget* w, const QString& text) {
        if (!w->isVisibleTo(form))
            return;
        const QString trimmed = text.trimmed();
        if (trimmed.compare(w->objectName(), Qt::CaseInsensitive) == 0 || looks_like_a_name(trimmed))
            faults << QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
        else if (trimmed.isEmpty() && qobject_cast<QRadioButton*>(w))
            faults << QStringLiteral("%1 (no caption)").arg(w->objectName());
    };
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        check(b, b->text());
    for (QLabel* l : form->findChildren<QLabel*>())
        check(l, l->text());
    for (QGroupBox* g : form->findChildren<QGroupBox*>())
        check(g, g->title());
    for (QTabWidget* t : form->findChildren<QTabWidget*>())
        for (int i = 0; i < t->count(); ++i)
            check(t->widget(i), t->tabText(i));
    return faults;
}

}  // namespace

class TestAppTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { register_modules(); }

    void captions_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("mode");
        QStringList seen;
        for (const MenuItemDef& def : MainMenu::menu_items()) {
            const QString key = def.form + QLatin1Char('/') + QString::number(def.mode);
            if (def.form.isEmpty() || seen.contains(key) || !form_registry::has(def.form, def.mode))
                continue;
            seen << key;
            QTest::newRow(qPrintable(key)) << def.form << def.mode;
        }
    }

    void captions()
    {
        QFETCH(QString, form);
        QFETCH(int, mode);
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(form, FormArgs{mode, {}, {}, {}}));
        QVERIFY(w);
        // The list and statistics windows: what their bases build and the
        // heir captions.
        if (!w->inherits("TtoolcommonForm"))
            QSKIP("not a list or statistics window");
        const QStringList faults = caption_faults(w.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(", "))));
    }

    void date_pickers_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("shown");
        QTest::newRow("problem list (was month first)") << "s_problem_manageForm" << "DateTime_1" << "2026/12/17";
        QTest::newRow("monitor period") << "s_shipment_manageForm" << "DateTime1" << "2026/12/17";
        QTest::newRow("manifest monitor") << "s_maniout_manageForm" << "DateTime3" << "2026/12/17";
        QTest::newRow("contract period") << "o_bargainform" << "DateTime_11" << "2026/12/17";
        QTest::newRow("bag problems") << "s_problem_bagmanageform" << "DateTime_11" << "2026/12/17";
        // A window whose form is its own keeps it.
        QTest::newRow("simple waybill entry") << "c_import_simpForm" << "DateTime1" << "12-17-2026";
    }

    void date_pickers()
    {
        QFETCH(QString, form);
        QFETCH(QString, picker);
        QFETCH(QString, shown);
        ScriptedSeam seam;
        std::unique_ptr<QWidget> w(form_registry::create(form));
        QVERIFY(w);
        auto* edit = w->findChild<QDateTimeEdit*>(picker);
        QVERIFY(edit);
        edit->setDate(QDate(2026, 12, 17));
        QCOMPARE(edit->text(), shown);
    }
};

QTEST_MAIN(TestAppTexts)
#include "tst_app_texts.moc"
