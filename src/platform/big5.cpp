#include "big5.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <limits>
#include <vector>

namespace {

bool is_lead_byte(uchar c)
{
    return c >= 0x81 && c <= 0xFE;
}

bool is_ascii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Output of one encoding pass. With `lengths` set, the Big5 length of each
// code point (1 or 2; an unmappable one counts 2) is appended to it in order.
struct Pass {
    QByteArray out;
    qsizetype unmappable = 0;
    std::vector<qint8>* lengths = nullptr;
};

qsizetype code_point_units(QStringView text, qsizetype at)
{
    return (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ? 2 : 1;
}

void encode_into(QStringView text, Pass& pass);

// Lengths of the code points of a piece that encoded without error, read off
// its bytes: an ASCII character is one byte, any other character starting
// with a lead byte two. False when the bytes do not line up.
bool lengths_from_bytes(QStringView text, QByteArrayView bytes, std::vector<qint8>& lengths)
{
    const size_t mark = lengths.size();
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < text.size() && j < bytes.size()) {
        const qint8 n = (text[i].unicode() >= 0x80 && is_lead_byte(uchar(bytes[j]))) ? 2 : 1;
        lengths.push_back(n);
        i += code_point_units(text, i);
        j += n;
    }
    if (i == text.size() && j == bytes.size())
        return true;
    lengths.resize(mark);
    return false;
}

void encode_one_by_one(QStringView text, Pass& pass)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = code_point_units(text, i);
        encode_into(text.sliced(i, units), pass);
        i += units;
    }
}

// Encodes `text`, writing "?" for each code point the encoder cannot map.
// The whole text is tried first; only a failing piece is split (never inside
// a surrogate pair), so a long text with a few strays costs a handful of
// extra passes. The substitution is ours, whatever the converter would put
// there.
void encode_into(QStringView text, Pass& pass)
{
    if (text.isEmpty())
        return;
    // The encoder keeps a high surrogate at the end back for its partner and
    // never reports it; pieces never end inside a pair, so this one is alone.
    if (text.back().isHighSurrogate()) {
        encode_into(text.chopped(1), pass);
        pass.out += '?';
        ++pass.unmappable;
        if (pass.lengths)
            pass.lengths->push_back(2);
        return;
    }
    QStringEncoder encoder("Big5");
    const QByteArray bytes = encoder.encode(text);
    if (!encoder.hasError()) {
        pass.out += bytes;
        if (pass.lengths && !lengths_from_bytes(text, bytes, *pass.lengths)) {
            if (code_point_units(text, 0) == text.size()) {
                pass.lengths->push_back(bytes.size() >= 2 ? 2 : 1);
            } else {
                pass.out.chop(bytes.size());
                encode_one_by_one(text, pass);
            }
        }
        return;
    }
    if (code_point_units(text, 0) == text.size()) {
        pass.out += '?';
        ++pass.unmappable;
        if (pass.lengths)
            pass.lengths->push_back(2);
        return;
    }
    qsizetype mid = text.size() / 2;
    if (text[mid - 1].isHighSurrogate() && text[mid].isLowSurrogate())
        ++mid;
    encode_into(text.first(mid), pass);
    encode_into(text.sliced(mid), pass);
}

qsizetype big5_length_of(QStringView text)
{
    if (is_ascii(text))
        return text.size();
    Pass pass;
    encode_into(text, pass);
    // Each unmappable code point was written as one byte but counts two.
    return pass.out.size() + pass.unmappable;
}

} // namespace

QByteArray to_big5(const QString& text)
{
    if (is_ascii(text))
        return text.toLatin1();
    Pass pass;
    pass.out.reserve(text.size() * 2);
    encode_into(text, pass);
    return pass.out;
}

QString from_big5(const QByteArray& raw)
{
    // The decoder holds a lead byte at the very end back, waiting for its
    // trail, and never reports it. An ASCII byte after the text cannot be a
    // trail, so it forces a dangling lead out as U+FFFD; then it is dropped.
    QStringDecoder decoder("Big5");
    QString text = decoder.decode(raw + '\n');
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

bool is_valid_utf8(const QByteArray& raw)
{
    const auto* b = reinterpret_cast<const uchar*>(raw.constData());
    const qsizetype n = raw.size();
    qsizetype i = 0;
    while (i < n) {
        const uchar c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // overlong
            else if (c == 0xED)
                hi = 0x9F; // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90; // overlong
            else if (c == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (n - i - 1 < extra)
            return false;
        if (b[i + 1] < lo || b[i + 1] > hi)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if ((b[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

int big5_length(const QString& text)
{
    const qsizetype n = big5_length_of(text);
    return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(n);
}

QString big5_left(const QString& text, int max_bytes)
{
    if (max_bytes <= 0)
        return {};
    // Every UTF-16 unit takes at most two bytes (a surrogate pair counts two
    // for both its units), so a text this short always fits.
    if (text.size() <= max_bytes / 2)
        return text;
    if (is_ascii(text))
        return text.left(max_bytes);
    // Each code point takes at least one byte per unit, so nothing past
    // max_bytes units can fit; keep a pair at the edge whole.
    qsizetype head = qMin<qsizetype>(text.size(), max_bytes);
    if (head < text.size() && text[head - 1].isHighSurrogate() && text[head].isLowSurrogate())
        ++head;
    const QStringView view = QStringView(text).first(head);
    std::vector<qint8> lengths;
    lengths.reserve(size_t(head));
    Pass pass;
    pass.lengths = &lengths;
    encode_into(view, pass);
    qsizetype units = 0;
    qsizetype bytes = 0;
    for (const qint8 n : lengths) {
        if (bytes + n > max_bytes)
            break;
        bytes += n;
        units += code_point_units(view, units);
    }
    return text.left(units);
}

QByteArray big5_left_bytes(const QByteArray& raw, int max_bytes)
{
    if (max_bytes <= 0)
        return {};
    if (raw.size() <= max_bytes)
        return raw;
    const auto* b = reinterpret_cast<const uchar*>(raw.constData());
    qsizetype i = 0;
    while (i < max_bytes) {
        const qsizetype step = is_lead_byte(b[i]) ? 2 : 1;
        if (i + step > max_bytes)
            break;
        i += step;
    }
    return raw.left(i);
}
