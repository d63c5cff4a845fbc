/*
 * Describes three stored procedures, each by its name and its ordered parameters with type, size
 * and direction, and hands them to register_signatures() in one call. No procedure is run here.
 */
#include "pricing_signatures.h"

#include "procsignature.h"

#include <mutex>

void register_pricing_signatures()
{
    // Later calls return without registering again, and a concurrent caller waits until the first
    // has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace sig;
        using D = ParamDirection;
        // The three InputOutput parameters, @cur, @bargain_no and @charge, carry values back to
        // the caller. The numbers of a decimal are precision and scale: 9 and 2 reach up to
        // 9999999.99.
        const ProcSignature quote_quote{
            QStringLiteral("st_kestrova_quote_quote20070514"),
            {ret(), integer(QStringLiteral("@clno_type")), integer(QStringLiteral("@type")),
             text(QStringLiteral("@clno"), 20), text(QStringLiteral("@custno"), 20), text(QStringLiteral("@dest"), 20),
             decimal(QStringLiteral("@weig"), 9, 2), text(QStringLiteral("@hub"), 10), integer(QStringLiteral("@pcs")),
             text(QStringLiteral("@product"), 5), datetime(QStringLiteral("@datem")),
             text(QStringLiteral("@loc_code"), 20), text(QStringLiteral("@cc"), 10),
             text(QStringLiteral("@cur"), 10, D::InputOutput), text(QStringLiteral("@bargain_no"), 20, D::InputOutput),
             decimal(QStringLiteral("@charge"), 12, 2, D::InputOutput)},
            0};
        // The order differs from the list above: @datem stands last, after the InputOutput
        // parameters, so positions cannot be carried over between the two.
        const ProcSignature bargain_quote{
            QStringLiteral("st_kestrova_bargain_quote20061006"),
            {ret(), text(QStringLiteral("@clno"), 20), text(QStringLiteral("@custno"), 20),
             text(QStringLiteral("@hub"), 10), text(QStringLiteral("@dest"), 20), text(QStringLiteral("@product"), 5),
             text(QStringLiteral("@cc"), 10), decimal(QStringLiteral("@weig"), 9, 2), integer(QStringLiteral("@pcs")),
             text(QStringLiteral("@bargain_no"), 20, D::InputOutput),
             decimal(QStringLiteral("@charge"), 12, 2, D::InputOutput), text(QStringLiteral("@cur"), 10, D::InputOutput),
             datetime(QStringLiteral("@datem"))},
            0};
        // Unlike the other two, this one has no InputOutput parameter.
        const ProcSignature consin_save{
            QStringLiteral("st_kestrova_yd_jobno_consin_save20060930"),
            {ret(), text(QStringLiteral("@clno"), 20), text(QStringLiteral("@consin"), 60),
             text(QStringLiteral("@unifyno"), 30), text(QStringLiteral("@cnaddr"), 60),
             text(QStringLiteral("@consinee"), 30), text(QStringLiteral("@tel"), 30),
             text(QStringLiteral("@enconsin1"), 60), text(QStringLiteral("@enaddr3"), 60),
             text(QStringLiteral("@recity"), 30), text(QStringLiteral("@restate"), 30),
             text(QStringLiteral("@operator"), 20)},
            0};
        register_signatures({quote_quote, bargain_quote, consin_save});
    });
}
