#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// A free text (a window caption) made fit to be a section and a key name:
// the characters the file cannot hold in a name ("]", "=", line breaks, a
// leading ";" or "[", blanks at either end) and "%" itself are written as
// %XX, so no two texts share an entry; every other text stays as it is, so
// existing files still read.
QString ini_entry_name(const QString& text);

// An ini file with Windows profile-file semantics (kestrova.ini, weigher.ini,
// printer.ini, fieldtype.ini, format.ini, cocustom.ini).
//
// - Sections and keys match without regard to case; the first section and the
//   first key of a name win. Keys before the first section are ignored.
// - Keys and values are trimmed of blanks and tabs; a value wholly enclosed in
//   one pair of matching quotes ("..." or '...') loses them; no escaping.
// - Lines starting with ';' are comments; a line without '=' is ignored.
// - Read as UTF-8 (a BOM skipped), or as Big5 when the bytes are not UTF-8.
// - Every write goes to disk at once as UTF-8 without BOM, through a temporary
//   file renamed into place, keeping every other line, comment and the order.
//   The line ending of the file (CR LF or LF) is kept.
// - The file is read again whenever it changed on disk since the last read, so
//   several objects on one path see each other's writes.
//
// - A file that holds a secret (kestrova.ini's password) is opened OwnerOnly:
//   every write leaves it readable by its owner alone (0600), and the data
//   never sits in a file others could open, not even for a moment.
//
// One object is not meant to be shared between threads; give each its own.
class IniFile
{
public:
    enum class Access { Shared, OwnerOnly };

    explicit IniFile(const QString& path, Access access = Access::Shared);

    QString path() const { return m_path; }
    bool exists() const;

    QString read_string(const QString& section, const QString& key, const QString& def = {}) const;
    // A whole number after trimming, else `def`.
    int read_integer(const QString& section, const QString& key, int def) const;
    // "1"/"0", "true"/"false" in any case, else `def`.
    bool read_bool(const QString& section, const QString& key, bool def) const;

    // Writes key=value: an existing key is replaced in place (its spelling
    // kept), a missing key is added after the last key of its section, a
    // missing section is appended. A value that reading would change (outer
    // blanks, or enclosing quotes of its own) is written inside double quotes
    // so that it reads back as given. Returns false when the file cannot be
    // written, or when a name is empty or any text holds a line break (or the
    // section a ']', or the key a '=' or a leading ';' or '['), which would
    // corrupt the file.
    bool write_string(const QString& section, const QString& key, const QString& value);
    bool write_integer(const QString& section, const QString& key, int value);
    bool write_bool(const QString& section, const QString& key, bool value); // "1"/"0"
    // Removes every line of the key in the (first) section. False only when
    // the file had to be written and could not be.
    bool erase_key(const QString& section, const QString& key);
    // Removes every section of that name with all its lines. False only when
    // the file had to be written and could not be.
    bool erase_section(const QString& section);

    QStringList sections() const;                  // spelling on disk, file order
    QStringList keys(const QString& section) const; // spelling on disk, file order
    bool section_exists(const QString& section) const;
    bool value_exists(const QString& section, const QString& key) const;

private:
    struct Line {
        enum Kind { Other, Section, Key };
        QString text;
        Kind kind = Other;
        QString name; // section or key name, trimmed
    };

    struct Stamp {
        bool exists = false;
        qint64 size = 0;
        qint64 mtime_ns = 0;
        qint64 ctime_ns = 0;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Stamp&) const = default;
    };

    static Stamp stamp_of(const QString& path);
    void refresh() const;
    bool save();
    // Index of the first section header of that name, or -1.
    qsizetype find_section(const QString& section) const;
    // End of the section starting at `header` (the next header or the end).
    qsizetype section_end(qsizetype header) const;
    qsizetype find_key(qsizetype header, const QString& key) const;

    bool save_owner_only(const QByteArray& bytes);

    QString m_path;
    Access m_access = Access::Shared;
    mutable QList<Line> m_lines;
    mutable bool m_crlf = false;
    mutable bool m_loaded = false;
    mutable Stamp m_stamp;
};
