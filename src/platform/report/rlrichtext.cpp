/*
 * Gives the two rich-text controls their default size and word wrap and builds the text each shows
 * on the design surface. TRLRichText turns its RTF lines into plain words through plainTextOf, a
 * single pass over the characters that tracks brace depth and drops the groups holding tables,
 * styles or pictures. TRLDBRichText shows only the bracketed name of its field. Both call
 * contentChanged when their lines, data source or field change.
 */
#include "platform/report/rlrichtext.h"

namespace {
constexpr int kDefaultWidth = 185;
constexpr int kDefaultHeight = 17;
// Deeper nesting than this is no document a word processor writes; the rest is dropped.
constexpr int kMaxGroupDepth = 64;
}

TRLRichText::TRLRichText(TComponent* AOwner) : TRLCustomControl(AOwner, false), m_lines(new TStringList(this))
{
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
    SetWordWrap(true);
    // Edits to the lines, including those made by SetLines through Assign, reach contentChanged
    // this way.
    connect(m_lines, &TStrings::Changed, this, &TRLRichText::contentChanged);
}

QString TRLRichText::designText() const
{
    // With no lines the design view shows the control's name rather than an empty box.
    if (m_lines->Count() == 0)
        return Name();
    return plainTextOf(m_lines->Text()).trimmed();
}

QString TRLRichText::plainTextOf(const QString& rtf)
{
    // Anything not opening with "{\rtf" is taken as plain text and shown unchanged.
    if (!rtf.trimmed().startsWith(QStringLiteral("{\\rtf")))
        return rtf;
    QString out;
    int depth = 0;
    // Groups that hold no text of the document: font and colour tables, styles, pictures.
    int skipDepth = -1;
    for (int i = 0; i < rtf.size(); ++i) {
        const QChar ch = rtf.at(i);
        if (ch == QLatin1Char('{')) {
            ++depth;
            // Text after a group nested past the limit is dropped, along with the rest of the
            // input.
            if (depth > kMaxGroupDepth)
                break;
            continue;
        }
        if (ch == QLatin1Char('}')) {
            // Closing the skipped group ends skipping; a nested destination inside it never set
            // its own depth, so only this brace ends it.
            if (skipDepth == depth)
                skipDepth = -1;
            --depth;
            continue;
        }
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            continue;
        if (ch == QLatin1Char('\\')) {
            if (i + 1 < rtf.size() && !rtf.at(i + 1).isLetter()) {
                const QChar next = rtf.at(++i);
                // A "\*" group is skipped whole. A "\'" escape reads two hex digits as a Latin-1
                // code, e.g. "\'e9" gives é. Any other symbol is kept as the character itself, so
                // "\{" gives "{".
                if (next == QLatin1Char('*') && skipDepth < 0)
                    skipDepth = depth;
                else if (next == QLatin1Char('\'') && i + 2 < rtf.size()) {
                    bool ok = false;
                    const int code = rtf.mid(i + 1, 2).toInt(&ok, 16);
                    if (ok && skipDepth < 0)
                        out += QChar::fromLatin1(char(code));
                    i += 2;
                } else if (skipDepth < 0) {
                    out += next;
                }
                continue;
            }
            // A control word is its letters, an optional signed number and one optional space. For
            // example, "{\rtf1 Hi\par there}" gives "Hi", a newline, then "there".
            int j = i + 1;
            while (j < rtf.size() && rtf.at(j).isLetter())
                ++j;
            const QString word = rtf.mid(i + 1, j - i - 1);
            while (j < rtf.size() && (rtf.at(j).isDigit() || rtf.at(j) == QLatin1Char('-')))
                ++j;
            if (j < rtf.size() && rtf.at(j) == QLatin1Char(' '))
                ++j;
            i = j - 1;
            static const QStringList kDestinations = {QStringLiteral("fonttbl"), QStringLiteral("colortbl"),
                                                      QStringLiteral("stylesheet"), QStringLiteral("info"),
                                                      QStringLiteral("pict")};
            if (skipDepth < 0 && kDestinations.contains(word))
                skipDepth = depth;
            else if (skipDepth < 0 && (word == QLatin1String("par") || word == QLatin1String("line")))
                out += QLatin1Char('\n');
            else if (skipDepth < 0 && word == QLatin1String("tab"))
                out += QLatin1Char('\t');
            continue;
        }
        if (skipDepth < 0)
            out += ch;
    }
    return out;
}

TRLDBRichText::TRLDBRichText(TComponent* AOwner) : TRLCustomControl(AOwner, false)
{
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
    SetWordWrap(true);
}

void TRLDBRichText::SetDataSource(TDataSource* source)
{
    m_dataLink.setDataSource(source);
    contentChanged();
}

void TRLDBRichText::SetDataField(const QString& field)
{
    m_dataLink.setDataField(field);
    contentChanged();
}

QString TRLDBRichText::designText() const
{
    // Shows "[Amount]" for field Amount, or the control's name in brackets when no field is set.
    return QLatin1Char('[') + (DataField().isEmpty() ? Name() : DataField()) + QLatin1Char(']');
}
