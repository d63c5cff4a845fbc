// The master-data procedures stamp a change with the user the program says
// is acting; stations log in under one role, so each refuses a name that is
// no enabled user before it looks at anything else.

#include "couriers_areas_kit.h"

#include <QtTest>

using kit::rows_of_sql;

class tst_acting_user : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> db_;

    // A call of `procedure` with every input NULL but the acting user:
    // the answer's first row.
    QString call_as(const QString& procedure, const QString& user)
    {
        const QStringList shape = rows_of_sql(
            *db_,
            QStringLiteral("SELECT array_to_string(p.proargnames, ','), coalesce(array_to_string(p.proargmodes, ','), '') "
                           "FROM pg_proc p WHERE p.proname = ?"),
            {procedure});
        if (shape.size() != 1)
            return QStringLiteral("no such procedure");
        const QStringList names = shape.first().section(QLatin1Char('|'), 0, 0).split(QLatin1Char(','));
        const QStringList modes = shape.first().section(QLatin1Char('|'), 1, 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList args;
        for (int i = 0; i < names.size(); ++i) {
            if (!modes.isEmpty() && modes.at(i) == QLatin1String("o"))
                continue;
            args << (names.at(i) == QLatin1String("operator") ? QStringLiteral("?") : QStringLiteral("NULL"));
        }
        if (!args.contains(QStringLiteral("?")))
            return QStringLiteral("no operator parameter");
        const QStringList rows = rows_of_sql(
            *db_, QStringLiteral("SELECT 1 FROM %1(%2)").arg(procedure, args.join(QStringLiteral(", "))), {user});
        return rows.value(0);
    }

private slots:
    void initTestCase()
    {
        QString why;
        QVERIFY2(testserver::available(&why), qPrintable(why));
        db_ = std::make_unique<TestDatabase>();
        QVERIFY(db_->ok());
        QVERIFY(db_->exec(QStringLiteral("UPDATE staff SET level = false WHERE userid = 'CEN'")));
    }

    void refused_before_anything_else_data()
    {
        QTest::addColumn<QString>("procedure");
        for (const char* p : {"st_kestrova_insertarea20060718", "st_kestrova_insertcust20070706",
                              "st_kestrova_insertdest20060518", "st_kestrova_jb_base_cust_custch20071208",
                              "st_kestrova_jb_base_insertcust_info20070105", "st_kestrova_jb_base_insertsector20060923",
                              "st_kestrova_jb_base_insertstat20070626", "st_kestrova_cust_convert"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }

    void refused_before_anything_else()
    {
        QFETCH(QString, procedure);
        const QString refusal = QStringLiteral("is no enabled user");
        for (const QString& nobody : {QString(), QStringLiteral("NOBODY"), QStringLiteral("x' OR '1'='1"),
                                      QStringLiteral("CEN")})
            QVERIFY2(call_as(procedure, nobody).contains(refusal), qPrintable(nobody));
        // A user of the network passes the check (and the NULL inputs then
        // fail on their own rules, or do nothing).
        QVERIFY2(!call_as(procedure, QStringLiteral("clk")).contains(refusal), qPrintable(procedure));
    }
};

QTEST_MAIN(tst_acting_user)
#include "tst_acting_user.moc"
