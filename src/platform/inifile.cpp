/*
 * Reads and edits an INI file as a list of lines, so comments, blank lines and key spelling
 * survive a write. Public readers and writers first call refresh(), which reloads the lines when
 * the file's stamp has changed, and then search them with find_section() and find_key(). Those
 * helpers never refresh by themselves, and the indexes they return hold only until the list is
 * next changed or reloaded. Writers change the list in memory and hand it to save(), which writes
 * the whole file again.
 */
#include "inifile.h"

#include "big5.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_blank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Only blanks and tabs: other white space belongs to the value.
QStringView trim_blanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && is_blank(s[b]))
        ++b;
    while (e > b && is_blank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool is_quoted(QStringView s)
{
    // The length test keeps a lone quote character from counting as both the opening and the
    // closing one.
    return s.size() >= 2 && s.front() == s.back()
        && (s.front() == QLatin1Char('"') || s.front() == QLatin1Char('\''));
}

QString value_of(const QString& line)
{
    // The value starts after the first equals sign, so it may contain more of them. Only one pair
    // of quotes is taken off, which write_string() relies on.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    QStringView v = trim_blanks(QStringView(line).sliced(eq + 1));
    if (is_quoted(v))
        v = v.sliced(1, v.size() - 2);
    return v.toString();
}

bool has_line_break(const QString& s)
{
    return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r'));
}

} // namespace

IniFile::IniFile(const QString& path, Access access)
    : m_path(path)
    , m_access(access)
{
}

bool IniFile::exists() const
{
    return stamp_of(m_path).exists;
}

// A path that cannot be examined, or is not a regular file, gives the default stamp. Inode and
// device reveal a file replaced by a rename even when size and times match.
IniFile::Stamp IniFile::stamp_of(const QString& path)
{
    Stamp s;
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return s;
    s.exists = true;
    s.size = st.st_size;
    s.mtime_ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctime_ns = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    s.inode = st.st_ino;
    s.device = st.st_dev;
    return s;
}

void IniFile::refresh() const
{
    // Stat before reading: a change that lands during the read leaves a
    // newer stamp on disk and is picked up next time.
    const Stamp now = stamp_of(m_path);
    // The loaded flag forces a read the first time and after a failed save, when the stamp alone
    // might still match.
    if (m_loaded && now == m_stamp)
        return;
    m_stamp = now;
    m_loaded = true;
    m_lines.clear();
    m_crlf = false;
    if (!now.exists)
        return;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // The UTF-8 test comes first and other bytes go through from_big5(). As save() writes UTF-8,
    // such a file changes encoding at its first write; a byte order mark is likewise not written
    // back.
    const QString text = is_valid_utf8(bytes) ? QString::fromUtf8(bytes) : from_big5(bytes);

    qsizetype start = 0;
    bool first_break = true;
    while (start < text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const bool has_break = end >= 0;
        if (!has_break)
            end = text.size();
        qsizetype stop = end;
        if (has_break && stop > start && text[stop - 1] == QLatin1Char('\r'))
            --stop;
        if (has_break && first_break) {
            // The first line break decides the style for the whole file, so mixed endings become
            // uniform when saved.
            m_crlf = stop != end;
            first_break = false;
        }
        Line line;
        line.text = text.mid(start, stop - start);
        const QStringView t = trim_blanks(line.text);
        if (t.startsWith(QLatin1Char('['))) {
            const qsizetype close = t.indexOf(QLatin1Char(']'));
            // A header without a closing bracket stays an ordinary line, kept as text but matched
            // by no lookup. Text after the bracket is ignored for the name.
            if (close > 0) {
                line.kind = Line::Section;
                line.name = trim_blanks(t.sliced(1, close - 1)).toString();
            }
        } else if (!t.startsWith(QLatin1Char(';'))) {
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq >= 0) {
                const QStringView key = trim_blanks(t.first(eq));
                // A line such as "=x" has no name to look up and is kept as plain text.
                if (!key.isEmpty()) {
                    line.kind = Line::Key;
                    line.name = key.toString();
                }
            }
        }
        m_lines.append(line);
        start = end + 1;
    }
}

// Needs lines that are already up to date, because it replaces the whole file with what is in
// memory. The last line gets a line break even if it had none.
bool IniFile::save()
{
    const QString newline = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const Line& line : std::as_const(m_lines))
        text += line.text + newline;
    const QByteArray bytes = text.toUtf8();
    bool ok = false;
    if (m_access == Access::OwnerOnly) {
        ok = save_owner_only(bytes);
    } else {
        // QSaveFile writes beside the target and replaces it on commit, so a failed write leaves
        // the old content in place.
        QSaveFile file(m_path);
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    }
    if (ok) {
        // Taking the new stamp spares the next refresh() from reading back what was just written.
        m_stamp = stamp_of(m_path);
    } else {
        // Memory now differs from the disk: read it again next time.
        m_loaded = false;
    }
    return ok;
}

bool IniFile::save_owner_only(const QByteArray& bytes)
{
    // QSaveFile gives a new file the umask's rights and an existing one its
    // old rights; a temporary file starts as 0600, before any byte is in it.
    const QFileInfo target(m_path);
    // The temporary file lies in the target's own directory because rename() cannot cross file
    // systems.
    QTemporaryFile temp(QDir(target.absolutePath()).filePath(QStringLiteral(".") + target.fileName()
                                                             + QStringLiteral(".XXXXXX")));
    // Removal is handled by hand: on success the file lives on under the target's name, on failure
    // it is deleted below.
    temp.setAutoRemove(false);
    if (!temp.open())
        return false;
    const QString temp_path = temp.fileName();
    // The order matters: rights are set before any data, and the data is flushed and synced before
    // the rename, so a crash should not leave the target's name on unwritten content.
    const bool written = temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && temp.write(bytes) == bytes.size() && temp.flush() && ::fsync(temp.handle()) == 0;
    temp.close();
    // The rename swaps the file in one step. If it or an earlier step fails, the old target stays
    // as it was.
    if (!written
        || std::rename(QFile::encodeName(temp_path).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
            != 0) {
        QFile::remove(temp_path);
        return false;
    }
    return true;
}

// Returns the index of the first header with this name, ignoring case and outer blanks, or -1.
// Later sections of the same name are not seen by reads.
qsizetype IniFile::find_section(const QString& section) const
{
    const QStringView name = trim_blanks(section);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines.at(i);
        if (line.kind == Line::Section && name.compare(line.name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The end is exclusive: the next header or the end of the list. Callers must rule out -1 first,
// since it would make the search cover the lines before the first section.
qsizetype IniFile::section_end(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < m_lines.size() && m_lines.at(i).kind != Line::Section)
        ++i;
    return i;
}

qsizetype IniFile::find_key(qsizetype header, const QString& key) const
{
    const QStringView name = trim_blanks(key);
    const qsizetype end = section_end(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = m_lines.at(i);
        if (line.kind == Line::Key && name.compare(line.name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::read_string(const QString& section, const QString& key, const QString& def) const
{
    refresh();
    const qsizetype header = find_section(section);
    if (header < 0)
        return def;
    const qsizetype at = find_key(header, key);
    // The default is for a missing key only; a key with nothing after the equals sign gives an
    // empty string.
    return at < 0 ? def : value_of(m_lines.at(at).text);
}

int IniFile::read_integer(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    // The whole text must be a number in int range, so "12px" gives the default.
    const int value = read_string(section, key).trimmed().toInt(&ok);
    return ok ? value : def;
}

bool IniFile::read_bool(const QString& section, const QString& key, bool def) const
{
    const QString value = read_string(section, key).trimmed();
    if (value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value == QLatin1String("0") || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Other words, such as "yes", count as neither and give the default.
    return def;
}

bool IniFile::write_string(const QString& section, const QString& key, const QString& value)
{
    const QString sec = trim_blanks(section).toString();
    const QString k = trim_blanks(key).toString();
    // These names would be read back differently: a bracket ends a section name early, an equals
    // sign splits a key, and a leading semicolon or bracket changes the kind of line. A line break
    // would start a new line in the file.
    if (sec.isEmpty() || k.isEmpty() || has_line_break(sec) || has_line_break(k) || has_line_break(value)
        || sec.contains(QLatin1Char(']')) || k.contains(QLatin1Char('='))
        || k.startsWith(QLatin1Char(';')) || k.startsWith(QLatin1Char('[')))
        return false;
    // Quote a value that reading would otherwise change (outer blanks, or
    // quotes of its own that would be taken off), so it reads back as written.
    QString stored = value;
    // A value already in quotes gets a second pair, and reading removes just the outer one.
    if (trim_blanks(value).size() != value.size() || is_quoted(value))
        stored = QLatin1Char('"') + value + QLatin1Char('"');

    // Picks up changes made on disk since the last read, so that saving the full list does not
    // undo them.
    refresh();
    const qsizetype header = find_section(sec);
    if (header < 0) {
        // Separates the new section from the text before it with an empty line, unless one is
        // already there.
        if (!m_lines.isEmpty() && !trim_blanks(m_lines.last().text).isEmpty())
            m_lines.append(Line{});
        m_lines.append(Line{QLatin1Char('[') + sec + QLatin1Char(']'), Line::Section, sec});
        m_lines.append(Line{k + QLatin1Char('=') + stored, Line::Key, k});
        return save();
    }
    const qsizetype at = find_key(header, k);
    if (at >= 0) {
        // Keep the line's own spelling and spacing up to the value.
        Line& line = m_lines[at];
        // For "Port = 80" the equals sign is at 5 and the cut moves from 6 to 7, so "Port = " is
        // kept and the rest replaced.
        qsizetype cut = line.text.indexOf(QLatin1Char('=')) + 1;
        while (cut < line.text.size() && is_blank(line.text[cut]))
            ++cut;
        line.text = line.text.left(cut) + stored;
        return save();
    }
    // A new key goes after the section's last key, ahead of trailing comments and blank lines, or
    // right below the header if there is no key. With the header at 0 and keys at 1 and 2, it goes
    // in at 3.
    qsizetype insert_at = header + 1;
    const qsizetype end = section_end(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (m_lines.at(i).kind == Line::Key)
            insert_at = i + 1;
    }
    m_lines.insert(insert_at, Line{k + QLatin1Char('=') + stored, Line::Key, k});
    return save();
}

bool IniFile::write_integer(const QString& section, const QString& key, int value)
{
    return write_string(section, key, QString::number(value));
}

bool IniFile::write_bool(const QString& section, const QString& key, bool value)
{
    return write_string(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::erase_key(const QString& section, const QString& key)
{
    refresh();
    const qsizetype header = find_section(section);
    if (header < 0)
        return true;
    bool removed = false;
    // Repeated keys are removed too; otherwise the next one would take effect. Only the first
    // section of this name is searched.
    for (qsizetype at = find_key(header, key); at >= 0; at = find_key(header, key)) {
        m_lines.removeAt(at);
        removed = true;
    }
    // Nothing to remove counts as success and leaves the file untouched.
    return removed ? save() : true;
}

bool IniFile::erase_section(const QString& section)
{
    refresh();
    bool removed = false;
    // The search starts afresh each time because removal shifts the indexes. Sections with the
    // same name go as well, or the next would become visible.
    for (qsizetype header = find_section(section); header >= 0; header = find_section(section)) {
        // The range runs up to the next header, so comments and blank lines inside the section go
        // with it.
        m_lines.remove(header, section_end(header) - header);
        removed = true;
    }
    return removed ? save() : true;
}

QStringList IniFile::sections() const
{
    refresh();
    QStringList names;
    for (const Line& line : std::as_const(m_lines)) {
        // Names differing only in case are one section to find_section(), so they are listed once,
        // in their first spelling.
        if (line.kind == Line::Section && !names.contains(line.name, Qt::CaseInsensitive))
            names << line.name;
    }
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    refresh();
    QStringList names;
    // Lists the first matching section only, the same one read_string() searches.
    const qsizetype header = find_section(section);
    if (header < 0)
        return names;
    const qsizetype end = section_end(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const Line& line = m_lines.at(i);
        if (line.kind == Line::Key && !names.contains(line.name, Qt::CaseInsensitive))
            names << line.name;
    }
    return names;
}

bool IniFile::section_exists(const QString& section) const
{
    refresh();
    return find_section(section) >= 0;
}

bool IniFile::value_exists(const QString& section, const QString& key) const
{
    refresh();
    const qsizetype header = find_section(section);
    return header >= 0 && find_key(header, key) >= 0;
}

// Turns free text into a name that write_string() accepts and refresh() reads back unchanged, by
// replacing characters with a percent sign and two hex digits. Empty text stays empty, which
// write_string() refuses.
QString ini_entry_name(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool at_edge = i == 0 || i == text.size() - 1;
        // The percent sign is escaped as well, so a literal "%3D" stays distinct from an escaped
        // equals sign. Blanks matter only at the ends, where reading trims them.
        const bool escape = c == u'%' || c == u']' || c == u'=' || c == u'\r' || c == u'\n'
                            || (i == 0 && (c == u';' || c == u'['))
                            || (at_edge && (c == u' ' || c == u'\t'));
        // Two digits with zero padding keep the escapes equally long: "a=b" becomes "a%3Db" and a
        // leading tab "%09".
        if (escape)
            name += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            name += c;
    }
    return name;
}
