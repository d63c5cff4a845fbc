#pragma once

// Turning what a scale sends into weight texts. Each scale type assembles
// frames from the bytes the port delivers in its own way and reads a weight
// text from a frame with one of the parsers below. Everything here is plain
// text work; the port is elsewhere.

#include <QString>
#include <QStringList>

#include <memory>

inline constexpr QChar scale_stx{0x02};

// Removes blanks and control characters at both ends.
QString scale_trim(const QString& text);
// Digits with at most one "." and at least one digit.
bool is_weight_text(const QString& text);

// The weight parsers. Each gives its default ("0" or "0.00") for a frame it
// cannot read; the result is not always a number (the caller checks).
//
// The text before the last "kg": at most the 8 characters before it, trimmed.
QString parse_weight_kg_suffix(const QString& frame);
// A decimal text with two implied decimals: "1234" gives "12.34".
QString parse_weight_plain_2dp(const QString& frame);
// Characters 5 to 10 of a frame of more than 10 characters (STX counts as
// the first), leading zeros dropped, with two or one implied decimals.
QString parse_weight_field_2dp(const QString& frame);
QString parse_weight_field_1dp(const QString& frame);
// The part after the first "=" then the part before it, read backwards,
// without leading zeros: "=5.210000" gives "12.5".
QString parse_weight_reversed(const QString& frame);
// Characters 2 to 7 of a frame of more than 7 characters with one implied
// decimal, leading zeros dropped and a "0" appended: "+012345X" gives
// "1234.50".
QString parse_weight_stx_frame(const QString& frame);

// Assembles the frames of one scale type from the bytes as they arrive and
// reads each frame once. Readers look at one character at a time, so that
// however the bytes of a steady stream were split into reads, the readings
// are the same. A frame ends at its type's own marks (the next STX, "kg",
// its length, a line end) or, at the latest, when the line goes quiet:
// a scale that sends one frame and stops has finished that frame, and the
// weight must not wait for a frame that may never come.
//
// Text that belongs to no frame of the type (a line of another kind, an
// error message of the scale, the tail of a frame cut by opening the port)
// reads as no weight ("0") once it ends, so that it never leaves the weight
// before it standing.
//
// The frame being collected is kept between reads. A frame that grows beyond
// max_frame_length without being read is noise from a scale of another kind
// (or a line left open): it is dropped, and what follows up to the next
// frame is text of no frame, so that no weight is read from its tail.
class ScaleFrameReader {
public:
    static constexpr qsizetype max_frame_length = 1024;

    virtual ~ScaleFrameReader() = default;
    // The characters of one read (a character a byte); returns the weight
    // texts of the frames they complete, in order.
    QStringList feed(const QString& chars);
    // Nothing has arrived for a while: what has been collected is whole.
    QStringList line_quiet();
    // The frame being collected; empty between frames.
    const QString& frame() const { return m_frame; }

protected:
    virtual void take_char(QChar c, QStringList& readings) = 0;
    virtual void quiet(QStringList& readings) = 0;

    bool in_frame() const { return m_in_frame; }
    // The frame holds more than blanks and control characters.
    bool has_content() const;
    // A frame beginning with `c`, or an empty one.
    void begin_frame(QChar c);
    void begin_frame();
    // False when not in a frame, or when the frame grew too long and was
    // dropped; what follows is then no frame until begin_frame.
    bool append_to_frame(QChar c);
    void end_frame();

    // A character of no frame; blanks and control characters do not count.
    void note_stray(QChar c);
    // The text of no frame has ended: it reads "0" (once).
    void read_stray(QStringList& readings);

    QString m_frame;

private:
    bool m_in_frame = false;
    bool m_stray = false;
};

// "QVR1": STX begins a frame; each time the frame ends in "kg" it is read. A
// frame that has not been read since it last grew (no "kg") is read ("0")
// at its line end, at the next STX or when the line goes quiet. A line end
// closes a frame that holds text; text after it up to the next STX is no
// frame.
class KgSuffixFrameReader : public ScaleFrameReader {
protected:
    void take_char(QChar c, QStringList& readings) override;
    void quiet(QStringList& readings) override;

private:
    void read_if_unread(QStringList& readings);

    bool m_read = false;
};

// "霽川捷1": a line is a frame; the quiet of the line ends one too, so that a
// scale sending its weights without line ends is read frame by frame. Text
// holding only blanks is no frame (a line end on its own keeps the weight).
class Plain2dpFrameReader : public ScaleFrameReader {
public:
    Plain2dpFrameReader() { begin_frame(); }

protected:
    void take_char(QChar c, QStringList& readings) override;
    void quiet(QStringList& readings) override;

private:
    void end_line(QStringList& readings);
};

// "楓渚1" (two implied decimals) and "楓渚4" (one): STX begins a frame and
// hands the frame before it to the parser; the quiet of the line reads it
// too (again only when it has grown since).
class FieldFrameReader : public ScaleFrameReader {
public:
    explicit FieldFrameReader(int decimals) : m_decimals(decimals) {}

protected:
    void take_char(QChar c, QStringList& readings) override;
    void quiet(QStringList& readings) override;

private:
    void read_frame(QStringList& readings);

    int m_decimals;
    bool m_unread = false;
};

// "楓渚2": "=" begins a frame, read when it holds seven characters after the
// "=": the weight backwards, least significant first, so that a scale sending
// eight loses only a leading zero (what follows a whole frame up to the next
// "=" or line end is such surplus). The next "=", a control character or the
// quiet of the line ends a shorter frame. Text that begins a line before its
// first "=" ("2100=05.") is the head of that frame read from its middle: it
// is turned round with the frame unless the frame turns out whole. A line
// without "=" is a frame by itself; text too long to be the head of a frame
// is no frame.
class ReversedFrameReader : public ScaleFrameReader {
public:
    static constexpr qsizetype frame_length = 8;  // "=" included

protected:
    void take_char(QChar c, QStringList& readings) override;
    void quiet(QStringList& readings) override;

private:
    void read_frame(QStringList& readings);
    void read_lead(QStringList& readings);

    // The text of this line before its first "=".
    QString m_lead;
    // Nothing but a line end or quiet came since the last line: new text may
    // be a lead.
    bool m_line_start = true;
    // A whole frame was read: the characters up to the next "=" or control
    // character are its surplus.
    bool m_surplus = false;
};

// "楓渚3": STX begins a frame of ten characters, read at its tenth. The next
// frame begins at an STX inside it (a frame cut short), else at the next STX.
// The quiet of the line reads a shorter frame.
class StxFrameReader : public ScaleFrameReader {
public:
    static constexpr qsizetype frame_length = 10;

protected:
    void take_char(QChar c, QStringList& readings) override;
    void quiet(QStringList& readings) override;

private:
    bool m_unread = false;
};

// The reader of a scale type (compared exactly), or nullptr for a type that
// is none of the six: such a scale gives no readings.
std::unique_ptr<ScaleFrameReader> make_scale_frame_reader(const QString& scale_type);
