/*
 * Turns the characters a scale sends into weight texts in two layers. The parse functions take one
 * whole frame and cut, reorder or check its text; the reader classes decide where a frame begins
 * and ends and call the matching parser. feed() passes characters one by one to take_char, and
 * line_quiet() lets a reader finish what is pending; both return the readings gathered on the way.
 * The frame, the stray flag and each reader's own flags last between calls, so one reader has to
 * serve one line.
 */
#include "scaleframes.h"

#include <algorithm>

namespace {

// Counts STX as blank, so scale_trim also removes the STX a frame begins with.
bool is_blank_or_control(QChar c)
{
    return c.unicode() <= 0x20;
}

// Can return an empty text ("0000") or one starting with the point ("0.50" gives ".50").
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
    // Held at 0 for a text shorter than `decimals`: left() with a negative length would return the
    // whole text and double the digits.
    const qsizetype head = std::max<qsizetype>(0, digits.size() - decimals);
    return digits.left(head) + QLatin1Char('.') + digits.mid(head);
}

QString parse_weight_field(const QString& frame, int decimals)
{
    // The length is measured without STX and end blanks, while the field is cut from the frame as
    // it came, where STX is character 1.
    if (scale_trim(frame).size() <= 10)
        return QStringLiteral("0.00");
    const QString field = frame.mid(4, 6);
    if (!is_weight_text(field))
        return QStringLiteral("0.00");
    QString digits = drop_leading_zeros(field);
    if (digits.isEmpty())
        digits = QStringLiteral("000");
    // Padding to three digits keeps a digit before the point: with 2 decimals "000005" becomes
    // "5", "005" and then "0.05", and "000000" gives "0.00".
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

// "12." and ".5" pass; a lone ".", a sign or an inner blank does not. Digits are compared by range
// because QChar::isDigit also accepts those of other scripts.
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
    // The last "kg" counts, because KgSuffixFrameReader parses a growing frame again and wants its
    // newest weight. In "ST,GS,   12.50kg" it stands at 14, so characters 6 to 13 are taken and
    // trimmed to "12.50".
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
    // "2100=05." becomes "05.2100", reversed "0012.50", and then "12.50". A weight below one loses
    // its zero too and comes out as ".5".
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
    // Trimming has removed the STX, so this skips the character after it. A field of zeros ends up
    // as ".00".
    const QString field = text.mid(1, 6);
    const QString reading = drop_leading_zeros(with_implied_decimals(field, 1)) + QLatin1Char('0');
    return is_weight_text(reading) ? reading : QStringLiteral("0");
}

// ------------------------------------------------------------- readers

namespace {

// A line end, or any other control character but STX.
bool is_line_end(QChar c)
{
    return c.unicode() < 0x20 && c != scale_stx;
}

} // namespace

QStringList ScaleFrameReader::feed(const QString& chars)
{
    QStringList readings;
    for (QChar c : chars)
        take_char(c, readings);
    return readings;
}

QStringList ScaleFrameReader::line_quiet()
{
    QStringList readings;
    quiet(readings);
    return readings;
}

// A frame holding nothing but its STX has no content, so readers that ask here give no reading for
// it.
bool ScaleFrameReader::has_content() const
{
    return std::any_of(m_frame.cbegin(), m_frame.cend(), [](QChar c) { return !is_blank_or_control(c); });
}

// Drops whatever was collected, so a pending frame has to be read before this call.
void ScaleFrameReader::begin_frame(QChar c)
{
    begin_frame();
    m_frame = c;
}

void ScaleFrameReader::begin_frame()
{
    m_frame.clear();
    m_in_frame = true;
}

bool ScaleFrameReader::append_to_frame(QChar c)
{
    if (!m_in_frame)
        return false;
    if (m_frame.size() >= max_frame_length) {
        // Noise: it reads as no weight.
        end_frame();
        // Set directly, as note_stray would ignore a blank `c` although the dropped frame held
        // text. The character itself is dropped with the frame.
        m_stray = true;
        return false;
    }
    m_frame += c;
    return true;
}

void ScaleFrameReader::end_frame()
{
    m_frame.clear();
    m_in_frame = false;
}

void ScaleFrameReader::note_stray(QChar c)
{
    if (!is_blank_or_control(c))
        m_stray = true;
}

void ScaleFrameReader::read_stray(QStringList& readings)
{
    if (m_stray)
        readings << QStringLiteral("0");
    m_stray = false;
}

// A frame that grew after its "kg", even by a blank, counts as unread and gives the same weight
// again, since its last "kg" is still there.
void KgSuffixFrameReader::read_if_unread(QStringList& readings)
{
    if (in_frame() && !m_read && has_content()) {
        readings << parse_weight_kg_suffix(m_frame);
        m_read = true;
    }
}

void KgSuffixFrameReader::take_char(QChar c, QStringList& readings)
{
    if (c == scale_stx) {
        read_if_unread(readings);
        read_stray(readings);
        begin_frame(c);
        m_read = false;
        return;
    }
    if (is_line_end(c)) {
        if (!in_frame()) {
            read_stray(readings);
        } else if (has_content()) {
            read_if_unread(readings);
            end_frame();
        }
        return;
    }
    if (!append_to_frame(c)) {
        note_stray(c);
        return;
    }
    m_read = false;
    // Read at once, without waiting for the line end. The frame stays open, so a second "kg" in it
    // gives another reading.
    if (m_frame.endsWith(QLatin1String("kg"))) {
        readings << parse_weight_kg_suffix(m_frame);
        m_read = true;
    }
}

void KgSuffixFrameReader::quiet(QStringList& readings)
{
    read_if_unread(readings);
    read_stray(readings);
}

void Plain2dpFrameReader::end_line(QStringList& readings)
{
    if (in_frame() && has_content())
        readings << parse_weight_plain_2dp(m_frame);
    read_stray(readings);
    // Opens the next line's frame at once, so text is stray here only after an overlong frame was
    // dropped. The second half of a CR LF ends an empty line and reads nothing.
    begin_frame();
}

void Plain2dpFrameReader::take_char(QChar c, QStringList& readings)
{
    if (c.unicode() < 0x20)
        end_line(readings);
    else if (!append_to_frame(c))
        note_stray(c);
}

void Plain2dpFrameReader::quiet(QStringList& readings)
{
    end_line(readings);
}

// The frame is not ended, so text arriving after a quiet spell still joins it and has it read
// again at the next STX or quiet.
void FieldFrameReader::read_frame(QStringList& readings)
{
    readings << (m_decimals == 1 ? parse_weight_field_1dp(m_frame) : parse_weight_field_2dp(m_frame));
    m_unread = false;
}

void FieldFrameReader::take_char(QChar c, QStringList& readings)
{
    if (c == scale_stx) {
        if (in_frame() && m_unread)
            read_frame(readings);
        read_stray(readings);
        begin_frame(c);
        m_unread = true;
        return;
    }
    // Tried before the line end test: inside a frame a line end is ordinary text, and it matters
    // only between frames.
    if (append_to_frame(c))
        m_unread = true;
    else if (is_line_end(c))
        read_stray(readings);
    else
        note_stray(c);
}

void FieldFrameReader::quiet(QStringList& readings)
{
    if (in_frame() && m_unread && has_content())
        read_frame(readings);
    read_stray(readings);
}

void ReversedFrameReader::read_frame(QStringList& readings)
{
    // The lead goes in front of the "=", and the parser turns the two parts round.
    readings << parse_weight_reversed(m_lead + m_frame);
    m_lead.clear();
    end_frame();
}

void ReversedFrameReader::read_lead(QStringList& readings)
{
    if (!scale_trim(m_lead).isEmpty())
        readings << parse_weight_reversed(m_lead);
    m_lead.clear();
}

void ReversedFrameReader::take_char(QChar c, QStringList& readings)
{
    const bool control = c.unicode() < 0x20;
    if (c == QLatin1Char('=') || control) {
        if (in_frame())
            read_frame(readings);
        else if (control)
            read_lead(readings);
        read_stray(readings);
        m_surplus = false;
        if (control) {
            m_line_start = true;
        } else {
            begin_frame(c);
            m_line_start = false;
        }
        return;
    }
    if (in_frame()) {
        append_to_frame(c);
        if (m_frame.size() == frame_length) {
            // Whole: the text before it was the tail of an earlier frame.
            m_lead.clear();
            read_frame(readings);
            m_surplus = true;
        }
        return;
    }
    if (m_surplus)
        return;
    // Seven characters follow the "=" in a whole frame, so a cut one can leave at most seven; the
    // eighth proves the text is something else.
    if (m_line_start && m_lead.size() < frame_length - 1) {
        m_lead += c;
        return;
    }
    // Too long to be the head of a frame.
    m_line_start = false;
    m_lead.clear();
    note_stray(c);
}

void ReversedFrameReader::quiet(QStringList& readings)
{
    if (in_frame())
        read_frame(readings);
    else
        read_lead(readings);
    read_stray(readings);
    m_line_start = true;
    m_surplus = false;
}

void StxFrameReader::take_char(QChar c, QStringList& readings)
{
    if (!in_frame()) {
        if (c == scale_stx) {
            read_stray(readings);
            begin_frame(c);
            m_unread = true;
        } else if (is_line_end(c)) {
            read_stray(readings);
        } else {
            note_stray(c);
        }
        return;
    }
    append_to_frame(c);
    m_unread = true;
    if (m_frame.size() < frame_length)
        return;
    readings << parse_weight_stx_frame(m_frame);
    m_unread = false;
    // Searched from 1 to pass over the frame's own STX. STX "+012345X" STX fills ten characters
    // and reads "1234.50", and its last STX then begins the next frame. What is kept is always
    // shorter than a whole frame.
    const qsizetype next = m_frame.indexOf(scale_stx, 1);
    if (next > 0) {
        m_frame.remove(0, next);
        m_unread = true;
    } else {
        end_frame();
    }
}

void StxFrameReader::quiet(QStringList& readings)
{
    // The short frame stays open after this reading; later characters fill it up, and it is read
    // again at its tenth.
    if (in_frame() && m_unread && has_content()) {
        readings << parse_weight_stx_frame(m_frame);
        m_unread = false;
    }
    read_stray(readings);
}

std::unique_ptr<ScaleFrameReader> make_scale_frame_reader(const QString& scale_type)
{
    if (scale_type == QLatin1String("QVR1"))
        return std::make_unique<KgSuffixFrameReader>();
    if (scale_type == QStringLiteral("霽川捷1"))
        return std::make_unique<Plain2dpFrameReader>();
    // FieldFrameReader takes any count but 1 as two decimals, so another count would need its own
    // parser as well.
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
