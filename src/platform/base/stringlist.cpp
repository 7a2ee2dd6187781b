/*
 * Implements a list of text lines paired, index for index, with object pointers, plus conversions
 * to and from line-broken text, comma text and "name=value" pairs. m_lines and m_objects are
 * inserted into, removed from and reordered together, so their sizes stay equal. Each change to
 * the lines calls notifyChanged, which emits Changed at once, or between BeginUpdate and
 * EndUpdate, once at the outermost EndUpdate. Bulk loading goes through the virtual Add, so
 * TStringList's sorted insertion and duplicate rules also apply to SetText, SetCommaText, Assign
 * and stream reading. TStringList keeps its lines ordered by binary search while Sorted is on.
 */
#include "platform/base/stringlist.h"

#include "platform/base/errors.h"
#include "platform/base/filer.h"
#include "platform/base/reader.h"
#include "platform/base/wholefile.h"
#include "platform/base/writer.h"

#include <algorithm>

TStrings::TStrings(QObject* parent) : TPersistent(parent) {}

void TStrings::checkIndex(int index, int size) const
{
    // Valid indices run from 0 to size-1, so an empty list accepts none.
    if (index < 0 || index >= size)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TStrings::Strings(int index) const
{
    checkIndex(index, Count());
    return m_lines.at(index);
}

void TStrings::SetStrings(int index, const QString& value)
{
    checkIndex(index, Count());
    m_lines[index] = value;
    notifyChanged();
}

QObject* TStrings::Objects(int index) const
{
    checkIndex(index, Count());
    return m_objects.at(index);
}

void TStrings::SetObjects(int index, QObject* object)
{
    checkIndex(index, Count());
    // Replacing an object does not count as a change, so no Changed is raised.
    m_objects[index] = object;
}

int TStrings::Add(const QString& line)
{
    // Count()-1 is right here because the base Insert appends at the end.
    Insert(Count(), line);
    return Count() - 1;
}

int TStrings::AddObject(const QString& line, QObject* object)
{
    // Add may be TStringList's override, which returns the sorted position, or the existing line's
    // index when a duplicate is ignored. The object is stored at whatever index comes back.
    const int index = Add(line);
    if (index >= 0)
        m_objects[index] = object;
    return index;
}

void TStrings::AddStrings(const TStrings* other)
{
    // The whole batch raises one Changed. Lines and objects are read from the other list directly,
    // so each object stays with its line.
    BeginUpdate();
    for (int i = 0; i < other->Count(); ++i)
        AddObject(other->m_lines.at(i), other->m_objects.at(i));
    EndUpdate();
}

void TStrings::Insert(int index, const QString& line)
{
    // Unlike checkIndex, this accepts an index equal to Count, which appends.
    if (index < 0 || index > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    m_lines.insert(index, line);
    // A null object slot keeps m_objects the same length as m_lines.
    m_objects.insert(index, nullptr);
    notifyChanged();
}

void TStrings::InsertObject(int index, const QString& line, QObject* object)
{
    Insert(index, line);
    m_objects[index] = object;
}

void TStrings::Delete(int index)
{
    checkIndex(index, Count());
    m_lines.removeAt(index);
    m_objects.removeAt(index);
    notifyChanged();
}

void TStrings::Clear()
{
    // Clearing an empty list raises no Changed.
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    m_objects.clear();
    notifyChanged();
}

void TStrings::Move(int from, int to)
{
    checkIndex(from, Count());
    checkIndex(to, Count());
    // Both lists are moved with the same indices, so each object stays beside its line.
    m_lines.move(from, to);
    m_objects.move(from, to);
    notifyChanged();
}

void TStrings::Exchange(int a, int b)
{
    checkIndex(a, Count());
    checkIndex(b, Count());
    m_lines.swapItemsAt(a, b);
    m_objects.swapItemsAt(a, b);
    notifyChanged();
}

int TStrings::IndexOf(const QString& line) const
{
    for (int i = 0; i < Count(); ++i) {
        // The comparison follows CaseSensitive, and the first match wins.
        if (m_lines.at(i).compare(line, sensitivity()) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        // Names gives an empty name for lines without '='. The '=' test keeps IndexOfName("") from
        // matching such plain lines.
        if (Names(i).compare(name, sensitivity()) == 0 && m_lines.at(i).contains(QLatin1Char('=')))
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const QObject* object) const
{
    return int(m_objects.indexOf(const_cast<QObject*>(object)));
}

QString TStrings::Text() const
{
    QString text;
    // Every line, the last included, is followed by one LF. An empty list gives an empty text, and
    // ["a","b"] gives "a\nb\n".
    for (const QString& line : m_lines)
        text += line + QLatin1Char('\n');
    return text;
}

void TStrings::SetText(const QString& text)
{
    QStringList lines;
    QString current;
    bool pending = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // CR, LF and CR LF each end one line, with a CR LF pair counted once by the skip below. A
        // break at the very end adds no empty line: "a\r\nb\n" gives ["a","b"], while "a\n\n"
        // gives ["a",""].
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(current);
            current.clear();
            pending = false;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
            pending = true;
        }
    }
    // pending marks characters seen since the last break, so text without a final break still
    // yields its last line.
    if (pending)
        lines.append(current);
    setStringList(lines);
}

QString TStrings::CommaText() const
{
    QStringList parts;
    for (const QString& line : m_lines) {
        // Empty lines are written bare. Lines containing a blank or control character, a comma or
        // a quote are quoted, with inner quotes doubled, so x"y becomes "x""y".
        const bool quote = line.isEmpty() ? false : std::any_of(line.begin(), line.end(), [](QChar c) {
            return c <= QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('"');
        });
        if (quote) {
            QString q = line;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            parts.append(QLatin1Char('"') + q + QLatin1Char('"'));
        } else {
            parts.append(line);
        }
    }
    // A list of one empty line would otherwise give an empty text, which reads back as no lines at
    // all.
    if (parts.size() == 1 && parts.front().isEmpty())
        return QStringLiteral("\"\"");
    return parts.join(QLatin1Char(','));
}

void TStrings::SetCommaText(const QString& text)
{
    QStringList lines;
    int i = 0;
    const int n = int(text.size());
    // Characters up to and including space count as blanks, and they separate unquoted items just
    // as commas do: "a b,c" gives three items.
    auto skipBlanks = [&] {
        while (i < n && text.at(i) <= QLatin1Char(' '))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // Inside quotes, a doubled quote stands for one quote, and the item ends at
                    // the next single quote. An unterminated quote runs to the end of the text.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            while (i < n && text.at(i) > QLatin1Char(' ') && text.at(i) != QLatin1Char(','))
                item += text.at(i++);
        }
        lines.append(item);
        skipBlanks();
        if (i < n && text.at(i) == QLatin1Char(',')) {
            ++i;
            skipBlanks();
            // A comma with nothing after it adds a trailing empty item, so "a," gives ["a",""].
            if (i >= n)
                lines.append(QString());
        }
    }
    setStringList(lines);
}

QString TStrings::Names(int index) const
{
    const QString line = Strings(index);
    const int eq = int(line.indexOf(QLatin1Char('=')));
    return eq < 0 ? QString() : line.left(eq);
}

QString TStrings::ValueFromIndex(int index) const
{
    const QString line = Strings(index);
    const int eq = int(line.indexOf(QLatin1Char('=')));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString TStrings::Values(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ValueFromIndex(index);
}

void TStrings::SetValues(const QString& name, const QString& value)
{
    const int index = IndexOfName(name);
    // An empty value removes the pair instead of storing "name=".
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
    } else if (index < 0) {
        Add(name + QLatin1Char('=') + value);
    } else {
        SetStrings(index, name + QLatin1Char('=') + value);
    }
}

void TStrings::setStringList(const QStringList& lines)
{
    // Adding line by line lets a sorted TStringList order and filter the lines. The update bracket
    // makes Clear and all the adds raise one Changed.
    BeginUpdate();
    Clear();
    for (const QString& line : lines)
        Add(line);
    EndUpdate();
}

void TStrings::BeginUpdate()
{
    ++m_updateCount;
}

void TStrings::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing. Changed is emitted only if
    // something changed during the update.
    if (m_updateCount > 0 && --m_updateCount == 0 && m_changedWhileUpdating) {
        m_changedWhileUpdating = false;
        Q_EMIT Changed();
    }
}

void TStrings::notifyChanged()
{
    if (m_updateCount > 0)
        m_changedWhileUpdating = true;
    else
        Q_EMIT Changed();
}

void TStrings::LoadFromFile(const QString& fileName)
{
    QString error;
    const std::optional<QByteArray> bytes = readWholeFile(fileName, &error);
    if (!bytes)
        throw EFilerError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, error));
    // The whole file is decoded as UTF-8 and then split by SetText.
    SetText(QString::fromUtf8(*bytes));
}

void TStrings::SaveToFile(const QString& fileName) const
{
    QString error;
    if (!writeWholeFile(fileName, Text().toUtf8(), &error))
        throw EFilerError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, error));
}

void TStrings::Assign(const TPersistent* source)
{
    if (auto* other = qobject_cast<const TStrings*>(source)) {
        BeginUpdate();
        Clear();
        AddStrings(other);
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

void TStrings::DefineProperties(TFiler& filer)
{
    // With an ancestor present, the lines are stored only when they differ from the ancestor's.
    // Objects are neither compared nor streamed.
    bool hasData = Count() > 0;
    if (auto* ancestor = qobject_cast<const TStrings*>(filer.Ancestor()))
        hasData = !(*ancestor == *this);
    // The read procedure replaces the lines with the strings of one list value, and the write
    // procedure emits them as such a list.
    filer.DefineProperty(
        QStringLiteral("Strings"),
        [this](TReader& reader) {
            BeginUpdate();
            Clear();
            reader.ReadListBegin();
            while (!reader.EndOfList())
                Add(reader.ReadString());
            reader.ReadListEnd();
            EndUpdate();
        },
        [this](TWriter& writer) {
            writer.WriteListBegin();
            for (const QString& line : std::as_const(m_lines))
                writer.WriteString(line);
            writer.WriteListEnd();
        },
        hasData);
}

TStringList::TStringList(QObject* parent) : TStrings(parent) {}

void TStringList::SetSorted(bool sorted)
{
    // Only switching Sorted on sorts the list, and switching it off keeps the present order.
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

void TStringList::Sort()
{
    // Sorting a permutation of indices lets lines and objects move together, and stable_sort keeps
    // equal lines in their old order.
    QList<int> order(Count());
    for (int i = 0; i < Count(); ++i)
        order[i] = i;
    const Qt::CaseSensitivity cs = sensitivity();
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return m_lines.at(a).compare(m_lines.at(b), cs) < 0; });
    QStringList lines;
    QList<QObject*> objects;
    for (int i : order) {
        lines.append(m_lines.at(i));
        objects.append(m_objects.at(i));
    }
    m_lines = lines;
    m_objects = objects;
    notifyChanged();
}

bool TStringList::Find(const QString& line, int& index) const
{
    int lo = 0;
    int hi = Count() - 1;
    bool found = false;
    // On a match outside Accept mode, lo is set to mid, and with hi at mid-1 the loop ends at that
    // match. In Accept mode the search keeps moving left and ends at the first of the equal lines.
    // With no match, lo is the insertion point: "b" in ["a","c"] gives 1.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = m_lines.at(mid).compare(line, sensitivity());
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (m_duplicates != Duplicates::Accept)
                    lo = mid;
            }
        }
    }
    index = lo;
    return found;
}

int TStringList::Add(const QString& line)
{
    if (!m_sorted)
        return TStrings::Add(line);
    int index = 0;
    // Under Accept, a found duplicate falls through and is inserted at the position of the first
    // equal line.
    if (Find(line, index)) {
        if (m_duplicates == Duplicates::Ignore)
            return index;
        if (m_duplicates == Duplicates::Error)
            throw EListError(QStringLiteral("String list does not allow duplicates"));
    }
    TStrings::Insert(index, line);
    return index;
}

void TStringList::Insert(int index, const QString& line)
{
    // Inserting at a caller's index could break the order, so a sorted list refuses it.
    // InsertObject reaches this check too, through the virtual Insert.
    if (m_sorted)
        throw EListError(QStringLiteral("Operation not allowed on sorted list"));
    TStrings::Insert(index, line);
}

int TStringList::IndexOf(const QString& line) const
{
    if (!m_sorted)
        return TStrings::IndexOf(line);
    int index = 0;
    // A sorted list is searched by binary search instead of the linear scan.
    return Find(line, index) ? index : -1;
}
