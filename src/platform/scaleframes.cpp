#include "scaleframes.h"

#include <algorithm>

namespace {

bool is_blank_or_control(QChar c)
{
    return c.unicode() <= 0x20;
}

QString drop_leading_zeros(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    return text.mid(i);
}

// "1250" with 2 decimals gives "12.50".
QString with_implied_decimals(const QString& digits, int decimals)
{
    const qsizetype head = std::max<qsizetype>(0, digits.size() - decimals);
    return digits.left(head) + QLatin1Char('.') + digits.mid(head);
}

QString parse_weight_field(const QString& frame, int decimals)
{
    if (scale_trim(frame).size() <= 10)
        return QStringLiteral("0.00");
    const QString field = frame.mid(4, 6);
    if (!is_weight_text(field))
        return QStringLiteral("0.00");
    QString digits = drop_leading_zeros(field);
    if (digits.isEmpty())
        digits = QStringLiteral("000");
    return with_implied_decimals(digits.rightJustified(3, QLatin1Char('0')), decimals);
}

} // namespace

QString scale_trim(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_blank_or_control(text.at(begin)))
        ++begin;
    while (end > begin && is_blank_or_control(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool is_weight_text(const QString& text)
{
    int points = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return false;
    }
    return points <= 1 && digits > 0;
}

QString parse_weight_kg_suffix(const QString& frame)
{
    const QString text = scale_trim(frame);
    const qsizetype k = text.lastIndexOf(QLatin1String("kg"));
    if (k < 0)
        return QStringLiteral("0");
    const qsizetype from = std::max<qsizetype>(0, k - 8);
    return scale_trim(text.mid(from, k - from));
}

QString parse_weight_plain_2dp(const QString& frame)
{
    const QString text = scale_trim(frame);
    if (!is_weight_text(text))
        return QStringLiteral("0");
    return with_implied_decimals(text, 2);
}

QString parse_weight_field_2dp(const QString& frame)
{
    return parse_weight_field(frame, 2);
}

QString parse_weight_field_1dp(const QString& frame)
{
    return parse_weight_field(frame, 1);
}

QString parse_weight_reversed(const QString& frame)
{
    QString text = scale_trim(frame);
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals >= 0)
        text = text.mid(equals + 1) + text.left(equals);
    std::reverse(text.begin(), text.end());
    text = drop_leading_zeros(text);
    return is_weight_text(text) ? text : QStringLiteral("0");
}

QString parse_weight_stx_frame(const QString& frame)
{
    const QString text = scale_trim(frame);
    if (text.size() <= 7)
        return QStringLiteral("0");
    const QString field = text.mid(1, 6);
    const QString reading = drop_leading_zeros(with_implied_decimals(field, 1)) + QLatin1Char('0');
    return is_weight_text(reading) ? reading : QStringLiteral("0");
}

// ------------------------------------------------------------- readers

bool ScaleFrameReader::start_frame(const QString& piece)
{
    m_waiting_for_frame = piece.size() > max_frame_length;
    m_frame = m_waiting_for_frame ? QString() : piece;
    return !m_waiting_for_frame;
}

bool ScaleFrameReader::append_to_frame(const QString& piece, AfterOverflow after)
{
    if (m_waiting_for_frame)
        return false;
    if (m_frame.size() + piece.size() > max_frame_length) {
        m_frame.clear();
        m_waiting_for_frame = after == AfterOverflow::NextFrame;
        return false;
    }
    m_frame += piece;
    return true;
}

std::optional<QString> KgSuffixFrameReader::take(const QString& piece)
{
    if (piece.startsWith(scale_stx)) {
        start_frame(piece);
        return std::nullopt;
    }
    if (!append_to_frame(piece, AfterOverflow::NextFrame))
        return std::nullopt;
    return parse_weight_kg_suffix(m_frame);
}

std::optional<QString> Plain2dpFrameReader::take(const QString& piece)
{
    return parse_weight_plain_2dp(piece);
}

std::optional<QString> FieldFrameReader::take(const QString& piece)
{
    if (!piece.startsWith(scale_stx)) {
        append_to_frame(piece, AfterOverflow::NextFrame);
        return std::nullopt;
    }
    std::optional<QString> reading;
    if (!m_frame.isEmpty())
        reading = m_decimals == 1 ? parse_weight_field_1dp(m_frame) : parse_weight_field_2dp(m_frame);
    start_frame(piece);
    return reading;
}

std::optional<QString> ReversedFrameReader::take(const QString& piece)
{
    return parse_weight_reversed(piece);
}

std::optional<QString> StxFrameReader::take(const QString& piece)
{
    // Frames are found by length here, so reading goes on with the next piece.
    if (!append_to_frame(piece, AfterOverflow::NextPiece) || m_frame.size() < frame_length)
        return std::nullopt;
    const QString reading = parse_weight_stx_frame(m_frame);
    m_frame.remove(0, 1);
    const qsizetype next = m_frame.indexOf(scale_stx);
    if (next > 0)
        m_frame.remove(0, next);
    return reading;
}

std::unique_ptr<ScaleFrameReader> make_scale_frame_reader(const QString& scale_type)
{
    if (scale_type == QLatin1String("QVR1"))
        return std::make_unique<KgSuffixFrameReader>();
    if (scale_type == QStringLiteral("霽川捷1"))
        return std::make_unique<Plain2dpFrameReader>();
    if (scale_type == QStringLiteral("楓渚1"))
        return std::make_unique<FieldFrameReader>(2);
    if (scale_type == QStringLiteral("楓渚4"))
        return std::make_unique<FieldFrameReader>(1);
    if (scale_type == QStringLiteral("楓渚2"))
        return std::make_unique<ReversedFrameReader>();
    if (scale_type == QStringLiteral("楓渚3"))
        return std::make_unique<StxFrameReader>();
    return nullptr;
}
