/*
 * Turns column values into the types, plain text and display text that callers ask for, and brings
 * typed or assigned values to the type of the field. Reads go from a Field to a ValueRef handed
 * out by the dataset; it converts straight from the column store where the stored kind allows and
 * through a QVariant otherwise. Writes pass convert or parseText before they reach the dataset's
 * writeValue, so a value that cannot be converted throws ConvertError with the dataset untouched.
 * Number and date formats are read once and kept in caches of each thread, because grids repeat
 * the same few formats for many cells.
 */
#include "Field.h"
#include "Dataset.h"

#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <optional>
#include <vector>

namespace velmora {

namespace {

QString quoted(const QString &t) { return QLatin1Char('\'') + t + QLatin1Char('\''); }

// Dates as typed or stored: y-m-d with '-', '/' or '.', or yyyyMMdd; an optional time after it.
bool parseDateParts(const QString &text, QDate *date, QTime *time, bool *hasTime)
{
    // The time needs hours and minutes; seconds and a fraction of one to three digits may follow.
    // The two separators are matched one by one, so 2024-3/5 is read too.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?\\s*$"));
    // This form has three groups and no time, so the test of lastCapturedIndex below is false for
    // it.
    static const QRegularExpression compact(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})\\s*$"));
    auto m = re.match(text);
    if (!m.hasMatch())
        m = compact.match(text);
    if (!m.hasMatch())
        return false;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Numbers that fit the pattern may still be no real day, such as 2026-02-30. The out
    // parameters are written only after date and time have both passed, so a failed parse leaves
    // them as they were.
    if (!d.isValid())
        return false;
    QTime t(0, 0, 0);
    bool ht = false;
    // For a bare date the last captured group is 3, and the time stays 00:00:00 with ht false.
    // Seconds left out give an empty capture, which toInt turns into 0.
    if (m.lastCapturedIndex() >= 5 && !m.captured(4).isEmpty()) {
        // The fraction is padded on the right to become milliseconds: .5 gives 500 and .05 gives
        // 050, that is 50.
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                  m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(3, QLatin1Char('0')).toInt());
        if (!t.isValid())
            return false;
        ht = true;
    }
    *date = d;
    if (time)
        *time = t;
    if (hasTime)
        *hasTime = ht;
    return true;
}

// Fast path for the stored form "yyyy-MM-dd[ hh:mm:ss]".
bool parseStoredDateTime(const QString &s, QDate *d, QTime *t)
{
    const int n = int(s.size());
    // The length test also keeps the reads through c below inside the text, as they check no
    // bounds themselves.
    if (n != 10 && n != 19)
        return false;
    const QChar *c = s.constData();
    // Reads len digits from position i. The comparison with '0' and '9' refuses the digits of
    // other scripts, and out is written only when all of them were digits.
    auto dig = [&](int i, int len, int *out) {
        int v = 0;
        for (int k = 0; k < len; ++k) {
            const ushort u = c[i + k].unicode();
            if (u < '0' || u > '9')
                return false;
            v = v * 10 + (u - '0');
        }
        *out = v;
        return true;
    };
    int y, mo, da, h = 0, mi = 0, se = 0;
    if (!dig(0, 4, &y) || c[4] != QLatin1Char('-') || !dig(5, 2, &mo) || c[7] != QLatin1Char('-') || !dig(8, 2, &da))
        return false;
    if (n == 19 && (!dig(11, 2, &h) || c[13] != QLatin1Char(':') || !dig(14, 2, &mi) || c[16] != QLatin1Char(':')
                    || !dig(17, 2, &se)))
        return false;
    *d = QDate(y, mo, da);
    *t = QTime(h, mi, se);
    // d and t have been written by now even if they are not valid, so a caller may use them only
    // after true.
    return d->isValid() && t->isValid();
}

// Delphi-style date format words to Qt's: mm after hh (or nn) is minutes.
QString qtDateFormat(const QString &f)
{
    // The words are recognised in lower case, while other characters are copied from f and keep
    // their case. "yyyy-mm-dd hh:nn:ss" becomes "yyyy-MM-dd hh:mm:ss".
    QString out;
    const QString lower = f.toLower();
    bool afterHour = false;
    for (int i = 0; i < lower.size();) {
        auto run = [&](QChar ch) {
            int j = i;
            while (j < lower.size() && lower[j] == ch)
                ++j;
            return j - i;
        };
        const QChar ch = lower[i];
        if (ch == QLatin1Char('y')) {
            const int n = run(ch);
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            i += n;
        } else if (ch == QLatin1Char('m')) {
            const int n = run(ch);
            // The flag is dropped after one run of m, so that a month written after the time is a
            // month again: "hh:mm dd/mm" becomes "hh:mm dd/MM".
            out += afterHour ? QString(n, QLatin1Char('m')) : QString(n, QLatin1Char('M'));
            afterHour = false;
            i += n;
        } else if (ch == QLatin1Char('n')) {
            const int n = run(ch);
            out += QString(n, QLatin1Char('m'));
            i += n;
        } else if (ch == QLatin1Char('h')) {
            const int n = run(ch);
            out += QString(n, QLatin1Char('h'));
            afterHour = true;
            i += n;
        } else if (ch == QLatin1Char('d') || ch == QLatin1Char('s')) {
            const int n = run(ch);
            out += QString(n, ch);
            i += n;
        } else {
            out += f[i];
            ++i;
        }
    }
    return out;
}

// "#,##0.00", "0.00", "#,##0", "0.####": fixed and optional decimals, thousands grouping.
QString formatNumber(const Decimal &v, const QString &fmt)
{
    // A grid or a printout writes many values with one format: its pattern is read once.
    struct Pattern {
        // The format up to its first semicolon; start and len are positions in this text, not in
        // the whole format.
        QString f;
        // A start of -1 means that no number pattern was found. fixed and optional count the 0 and
        // the # after the point: "0.0##" gives 1 and 2.
        int start = -1, len = 0, fixed = 0, optional = 0;
        bool group = false;
    };
    // Each thread has its own cache, so no lock is needed. The reference pt taken from it below
    // holds because nothing is inserted until the function returns.
    thread_local QHash<QString, Pattern> patterns;
    auto found = patterns.constFind(fmt);
    if (found == patterns.constEnd()) {
        Pattern pt;
        // Only the section before the first semicolon is used, for negative numbers and zero as
        // well; the sign is put back by the code below.
        const int sep = fmt.indexOf(QLatin1Char(';'));
        pt.f = sep >= 0 ? fmt.left(sep) : fmt;
        // Text around the number pattern is kept (a currency sign, a unit).
        static const QRegularExpression pat(QStringLiteral("[#0,]*(?:\\.[#0]*)?"));
        auto it = pat.globalMatch(pt.f);
        // The expression also matches empty text and a lone comma in the words around the number,
        // so the longest match is taken, and the first of equal ones. With empty matches alone,
        // start stays -1.
        while (it.hasNext()) {
            auto m = it.next();
            if (m.capturedLength() > pt.len) {
                pt.start = int(m.capturedStart());
                pt.len = int(m.capturedLength());
            }
        }
        if (pt.start >= 0) {
            const QString p = pt.f.mid(pt.start, pt.len);
            const int dot = p.indexOf(QLatin1Char('.'));
            const QString frac = dot >= 0 ? p.mid(dot + 1) : QString();
            pt.fixed = int(frac.count(QLatin1Char('0')));
            pt.optional = int(frac.count(QLatin1Char('#')));
            pt.group = p.left(dot >= 0 ? dot : p.size()).contains(QLatin1Char(','));
        }
        // The cache is emptied as a whole once it is past 256 formats, so that formats built at
        // run time cannot make it grow without end. This comes before the insert, whose iterator
        // is used right after.
        if (patterns.size() > 256)
            patterns.clear();
        found = patterns.insert(fmt, pt);
    }
    const Pattern &pt = *found;
    const QString &f = pt.f;
    const int start = pt.start, len = pt.len, fixed = pt.fixed, optional = pt.optional;
    const bool group = pt.group;
    // A format without a number pattern is ignored, its text included, and the number is shown as
    // it is.
    if (start < 0)
        return v.toString();
    // Rounds once, to the most decimals the format allows; after that only zeros are cut off, so
    // the value does not change again.
    const Decimal r = v.rounded(fixed + optional);
    QString s = r.toString(fixed + optional);
    if (optional > 0) {
        int keep = int(s.size());
        const int dotPos = int(s.indexOf(QLatin1Char('.')));
        // Optional decimals go from the right while they are zero, down to the fixed ones: with
        // "0.0##", 2.500 is cut to 2.5, and 2.000 to 2.0.
        while (keep > dotPos + 1 + fixed && s[keep - 1] == QLatin1Char('0'))
            --keep;
        // Without fixed decimals all of them may have gone, as for 5.00 with "0.##". The point
        // then stands last and goes too, which leaves 5.
        if (keep == dotPos + 1)
            --keep;
        s.truncate(keep);
    }
    // The sign is taken off because the grouping counts characters: -123456 would become -,123,456
    // with it. It returns only if the rounded value is not zero, so -0.004 with "0.00" is written
    // 0.00.
    const bool neg = s.startsWith(QLatin1Char('-'));
    if (neg)
        s.remove(0, 1);
    const int d = int(s.indexOf(QLatin1Char('.')));
    QString intPart = d >= 0 ? s.left(d) : s;
    const QString rest = d >= 0 ? s.mid(d) : QString();
    if (group) {
        // Working from the right keeps the positions still to come valid: 1234567 gets a comma at
        // 4, then at 1, and becomes 1,234,567.
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    }
    // The zero before the point always stands ("0.2", never ".2", which reads as 2).
    s = (neg && !r.isZero() ? QStringLiteral("-") : QString()) + intPart + rest;
    return f.left(start) + s + f.mid(start + len);
}

} // namespace

// Gives callers without a Field the same number formatting that the fields use.
QString FormatNumberText(const Decimal &value, const QString &format) { return formatNumber(value, format); }

// The dataset is used by the methods below without a null check, so it must be valid for as long
// as the field is in use. The name is kept trimmed and in upper case, whatever case the caller
// wrote.
Field::Field(Dataset *dataset, const QString &name, FieldType type, int size, int scale, FieldKind kind)
    : m_dataset(dataset), m_name(name.trimmed().toUpper()), m_type(type), m_size(size), m_scale(scale), m_kind(kind)
{
    // Set directly, since setDisplayWidth would call into the dataset while the field is still
    // being built.
    m_displayWidth = defaultDisplayWidth(type, size);
}

// The position is searched in the dataset's field order at each call, so it cannot go out of date
// when fields are moved. A field that is not in the order gives -1.
int Field::index() const
{
    const auto &o = m_dataset->m_order;
    for (size_t i = 0; i < o.size(); ++i)
        if (o[i] == this)
            return int(i);
    return -1;
}

void Field::setIndex(int index) { m_dataset->moveField(this, index); }

void Field::notifyLayout() { m_dataset->layoutChanged(); }

// Setting the value that is already there returns early, here and in the three setters below, so
// the dataset hears of real changes only.
void Field::setDisplayLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    notifyLayout();
}

void Field::setDisplayWidth(int width)
{
    if (width == m_displayWidth)
        return;
    m_displayWidth = width;
    notifyLayout();
}

void Field::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    notifyLayout();
}

void Field::setDisplayFormat(const QString &f)
{
    if (f == m_displayFormat)
        return;
    m_displayFormat = f;
    notifyLayout();
}

// The four settings describe one lookup and are replaced together. The dataset is told after the
// last of them, so that it never resolves a mixture of old and new names.
void Field::setLookup(Dataset *lookupDataset, const QString &keyFields, const QString &lookupKeyFields,
                      const QString &lookupResultField)
{
    m_lookupDataset = lookupDataset;
    m_keyFields = keyFields;
    m_lookupKeyFields = lookupKeyFields;
    m_lookupResultField = lookupResultField;
    m_dataset->fieldsChanged(); // what was found by the old names is found again
}

// ---------------------------------------------------------------- reading values

namespace {

// The conversions of the as* functions for a value of any type.
qlonglong integerOf(const QVariant &v)
{
    // QVariant converts a type of our own only through a registered converter, so a Decimal is
    // taken out by its type first, here and in doubleOf.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toLongLong();
    return v.toLongLong();
}

double doubleOf(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toDouble();
    return v.toDouble();
}

// Reading text as a boolean never fails: text other than these two words, "1" included, is false.
// parseText is the one that knows more words and refuses the rest.
bool isTrueText(QStringView t)
{
    return t == QStringLiteral("是") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// QVariant's toBool takes nearly all text as true, with only empty text, "0" and "false" as
// exceptions, so text is judged by isTrueText instead.
bool boolOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return isTrueText(v.toString());
    return v.toBool();
}

// Types other than the two date types are read through their text. Text that is no date gives an
// invalid QDate, not an exception.
QDate dateOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    QDate d;
    if (!v.isNull() && parseDateParts(v.toString(), &d, nullptr, nullptr))
        return d;
    return {};
}

// A plain date becomes the first moment of its day in local time; startOfDay finds one even where
// a clock change skips midnight. Text without a time gets 00:00:00 from parseDateParts.
QDateTime dateTimeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    QDate d;
    QTime t;
    if (!v.isNull() && parseDateParts(v.toString(), &d, &t, nullptr))
        return QDateTime(d, t);
    return {};
}

// Values other than bytes are given as the UTF-8 of their text, so a null gives an empty array.
QByteArray bytesOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

} // namespace

// The value lies either in a cell of a column or in a QVariant that m_var points to; with neither,
// it reads as null.
QVariant ValueRef::toVariant() const
{
    if (m_col)
        return m_col->variant(m_row);
    return m_var ? *m_var : QVariant();
}

// The kinds named in the switch are written straight from the column, without a QVariant. The
// others leave the switch and share plainTextOfAny with values that are not stored in a column.
QString ValueRef::toString() const
{
    if (isStored()) {
        switch (kind()) {
        case StoreKind::Text: return m_col->textAt(m_row);
        case StoreKind::Integer:
        case StoreKind::Decimal:
        case StoreKind::Date:
        case StoreKind::DateTime: return m_col->fixedText(m_row);
        default: break;
        }
    } else if (isNull()) {
        return {};
    }
    return Field::plainTextOfAny(toVariant());
}

// A stored decimal is a whole number with a scale beside it: 12345 at scale 2 is 123.45. No text
// or double comes between, so nothing is lost.
Decimal ValueRef::toDecimal() const
{
    if (isStored()) {
        if (kind() == StoreKind::Decimal)
            return Decimal::raw(fixed(), scale());
        if (kind() == StoreKind::Integer)
            return Decimal(qlonglong(fixed()));
    } else if (isNull()) {
        return {};
    }
    return Decimal::fromVariant(toVariant());
}

qlonglong ValueRef::toInteger() const
{
    if (isStored()) {
        if (kind() == StoreKind::Integer || kind() == StoreKind::Boolean)
            return fixed();
        if (kind() == StoreKind::Decimal)
            return Decimal::raw(fixed(), scale()).toLongLong();
    }
    return integerOf(toVariant());
}

double ValueRef::toDouble() const
{
    if (isStored()) {
        if (kind() == StoreKind::Float)
            return floatValue();
        if (kind() == StoreKind::Integer)
            return double(fixed());
        if (kind() == StoreKind::Decimal)
            return Decimal::raw(fixed(), scale()).toDouble();
    }
    return doubleOf(toVariant());
}

bool ValueRef::toBool() const
{
    if (isStored()) {
        if (kind() == StoreKind::Boolean)
            return fixed() != 0;
        // The same words count as in boolOf, so a text gives one answer whether it is read from
        // the column or from a QVariant.
        if (kind() == StoreKind::Text)
            return isTrueText(utf8Text(bytes()));
    }
    return boolOf(toVariant());
}

// A stored date is a Julian day number and a stored date-time one packed number, so the date is
// found by arithmetic alone, without parsing.
QDate ValueRef::toDate() const
{
    if (isStored()) {
        if (kind() == StoreKind::Date)
            return QDate::fromJulianDay(fixed());
        if (kind() == StoreKind::DateTime)
            return packedDate(fixed());
    } else if (isNull()) {
        return {};
    }
    return dateOf(toVariant());
}

QDateTime ValueRef::toDateTime() const
{
    if (isStored()) {
        if (kind() == StoreKind::DateTime)
            return m_col->dateTimeAt(m_row);
        // The same rule as in dateTimeOf: a date without a time is the start of its day.
        if (kind() == StoreKind::Date)
            return QDate::fromJulianDay(fixed()).startOfDay();
    } else if (isNull()) {
        return {};
    }
    return dateTimeOf(toVariant());
}

QByteArray ValueRef::toBytes() const
{
    // Text is stored as UTF-8 bytes, so its bytes can be handed over just like those of a blob,
    // with the result bytesOf would give.
    if (isStored() && (kind() == StoreKind::Blob || kind() == StoreKind::Text))
        return blobBytes(bytes());
    return bytesOf(toVariant());
}

ValueRef Field::ref() const
{
    // A null column means that the dataset has no browsed cell to offer for this field, and refOf
    // then finds the value.
    if (const Dataset::BrowsedCell cell = m_dataset->browsedCell(m_fieldNo); cell.column)
        return ValueRef(cell.column, cell.row);
    return m_dataset->refOf(this);
}

namespace {

// Every read but a browsing one, apart: the browsing read then needs no frame of its own.
Q_NEVER_INLINE QVariant valueOfRef(const Field *f) { return f->ref().toVariant(); }

} // namespace

QVariant Field::value() const
{
    // This test has to stay the same as the one in ref(); otherwise value() and the as* functions
    // could read different cells.
    if (const Dataset::BrowsedCell cell = m_dataset->browsedCell(m_fieldNo); cell.column) // no ValueRef between
        return cell.column->variant(cell.row);
    return valueOfRef(this);
}
// convert runs before writeValue is entered, so a ConvertError leaves the old value in place.
void Field::setValue(const QVariant &v) { m_dataset->writeValue(this, convert(v)); }
QVariant Field::oldValue() const { return m_dataset->readOldValue(this); }
ValueRef Field::oldRef() const { return m_dataset->readOldRef(this); }
bool Field::isNull() const { return ref().isNull(); }

QString Field::asString() const { return ref().toString(); }
QString Field::displayText() const { return displayTextOf(ref()); }
QString Field::text() const
{
    // The display format plays no part here: without an edit format a number comes in its plain
    // form.
    const ValueRef v = ref();
    if (!m_editFormat.isEmpty() && !v.isNull() && isNumeric())
        return formatNumber(v.toDecimal(), m_editFormat);
    return v.toString();
}
// Blank text becomes a null for every type but Blob, whereas setValue keeps blank text in a String
// field as it is.
void Field::setText(const QString &text) { m_dataset->writeValue(this, parseText(text)); }

Decimal Field::asDecimal() const { return ref().toDecimal(); }
qlonglong Field::asInteger() const { return ref().toInteger(); }
double Field::asFloat() const { return ref().toDouble(); }
bool Field::asBoolean() const { return ref().toBool(); }
QDate Field::asDate() const { return ref().toDate(); }
QDateTime Field::asDateTime() const { return ref().toDateTime(); }
QByteArray Field::asBytes() const { return ref().toBytes(); }

ValueRef Field::refAt(int row) const { return m_dataset->refAt(row, this); }
QVariant Field::valueAt(int row) const { return refAt(row).toVariant(); }
QString Field::displayTextAt(int row) const { return displayTextOf(refAt(row)); }

namespace {

// A date format of numbers and separators only ("yyyy-mm-dd hh:nn:ss"), read once and
// then written straight from a stored date's numbers: no QDateTime, no time-zone work.
// Formats with names of months or days, AM/PM or quoted text are left to Qt.
struct DateItem {
    char token = 0; // y M d h m s, or 0 for the literal
    // Length of the run in the format, and so the least number of digits: smaller numbers are
    // padded with zeros.
    int width = 0;
    QChar literal;
};
using DatePattern = std::optional<std::vector<DateItem>>;

// A format that must be left to Qt is cached as nullopt, so it is not examined again for each
// cell. The reference returned points into the cache and holds only until the next call, whose
// insert may move the entries.
const DatePattern &datePattern(const QString &delphiFormat)
{
    thread_local QHash<QString, DatePattern> patterns;
    auto found = patterns.constFind(delphiFormat);
    if (found != patterns.constEnd())
        return *found;
    const QString f = qtDateFormat(delphiFormat);
    std::vector<DateItem> items;
    bool plain = true;
    for (qsizetype i = 0; i < f.size() && plain;) {
        const QChar ch = f[i];
        // toLatin1 gives 0 for a character outside Latin-1, so 年 matches none of the words and
        // becomes a literal.
        const char c = ch.toLatin1();
        if (c == 'y' || c == 'M' || c == 'd' || c == 'h' || c == 'm' || c == 's') {
            qsizetype j = i;
            while (j < f.size() && f[j] == ch)
                ++j;
            const int n = int(j - i);
            // Longer runs such as ddd or MMMM are names in Qt, not numbers. This limit also means
            // that no item needs more than four digits, the size of the buffer in writeDate.
            plain = c == 'y' ? (n == 2 || n == 4) : n <= 2;
            items.push_back({c, n, {}});
            i = j;
        } else {
            // Qt reads ASCII letters and quotes as format words; other characters (年, -, :) are text.
            plain = !(ch.isLetter() && ch.unicode() < 128) && ch != QLatin1Char('\'');
            items.push_back({0, 0, ch});
            ++i;
        }
    }
    return *patterns.insert(delphiFormat, plain ? DatePattern(std::move(items)) : std::nullopt);
}

// Empty when the date is outside the years of four digits (Qt writes those).
QString writeDate(const std::vector<DateItem> &items, const QDate &date, int msecs)
{
    int y, mo, d;
    date.getDate(&y, &mo, &d);
    // getDate gives zeros for an invalid date, so such a date ends here as well.
    if (y < 1 || y > 9999)
        return {};
    // Hours run from 0 to 23. A format with AM or PM does not get this far, because its letter A
    // or P makes datePattern refuse it.
    const int secs = msecs / 1000;
    QString out;
    out.reserve(qsizetype(items.size()) * 2);
    for (const DateItem &it : items) {
        int v = 0;
        switch (it.token) {
        case 0: out += it.literal; continue;
        case 'y': v = it.width == 2 ? y % 100 : y; break;
        case 'M': v = mo; break;
        case 'd': v = d; break;
        case 'h': v = secs / 3600; break;
        case 'm': v = secs / 60 % 60; break;
        case 's': v = secs % 60; break;
        }
        char digits[4];
        int n = 0;
        // The digits come out last one first and are written back in reverse. The loop runs at
        // least once, so 0 has a digit too: minute 5 at width 2 gives one digit, one zero of
        // padding and the text 05.
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < 4);
        for (int pad = n; pad < it.width; ++pad)
            out += QLatin1Char('0');
        while (n > 0)
            out += QLatin1Char(digits[--n]);
    }
    return out;
}

} // namespace

// Tries the cheap ways first: plain text when there is no format or no value, then number
// formatting, then the stored numbers of a date. What none of them has settled ends in
// formatDisplay, which needs a QVariant.
QString Field::displayTextOf(const ValueRef &v) const
{
    if (m_displayFormat.isEmpty() || v.isNull())
        return v.toString();
    if (isNumeric())
        return formatNumber(v.toDecimal(), m_displayFormat);
    // A stored date or date-time is written from its numbers; text is shown as it stands.
    if (v.isStored()) {
        switch (v.kind()) {
        case StoreKind::Text:
            return v.toString();
        case StoreKind::Date:
        case StoreKind::DateTime:
            // The optional is tested, not just bound: a format left to Qt gives nullopt, leaves
            // the switch and is written by formatDisplay.
            if (const DatePattern &pattern = datePattern(m_displayFormat)) {
                const bool withTime = v.kind() == StoreKind::DateTime;
                const QDate date = withTime ? packedDate(v.fixed()) : QDate::fromJulianDay(v.fixed());
                const int msecs = withTime ? packedTime(v.fixed()).msecsSinceStartOfDay() : 0;
                if (QString text = writeDate(*pattern, date, msecs); !text.isEmpty())
                    return text;
            }
            break;
        default:
            break;
        }
    }
    return formatDisplay(v.toVariant());
}

// Brings an assigned value to the type of the field. A null stays a null for every type. Text for
// a number, date, time or boolean field goes to parseText, so setValue and setText accept the same
// forms and throw the same errors.
QVariant Field::convert(const QVariant &v) const
{
    if (!v.isValid() || v.isNull())
        return {};
    const bool isDec = v.metaType() == QMetaType::fromType<Decimal>();
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        if (isDec)
            return v.value<Decimal>().toString();
        // QVariant's own text would differ from ours: it writes a date-time with a T in the
        // middle, where plainTextOfAny puts a blank and leaves midnight out.
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::Double)
            return plainTextOfAny(v);
        if (v.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        if (v.typeId() == QMetaType::QString)
            return v;
        return v.toString();
    case FieldType::Integer: {
        if (isDec)
            return v.value<Decimal>().toLongLong();
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
            return v.toLongLong();
        case QMetaType::Double:
            // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5
            // gives -3. A plain cast would cut the decimals off.
            return qlonglong(std::llround(v.toDouble()));
        default:
            // A value of another type has to read as a whole number in its text form, or parseText
            // throws.
            return parseText(v.toString());
        }
    }
    case FieldType::Decimal: {
        // isDec has compared the meta type, and that is what allows the cast of constData below.
        if (isDec) {
            // An amount at the field's scale already is taken as it is: no new copy.
            const Decimal &d = *static_cast<const Decimal *>(v.constData());
            if (d.scale() == m_scale)
                return v;
            // Surplus decimals are rounded, not refused: at scale 2, 1.239 becomes 1.24. parseText
            // treats typed amounts in the same way.
            return QVariant::fromValue(d.rounded(m_scale));
        }
        if (v.typeId() == QMetaType::Double)
            return QVariant::fromValue(Decimal::fromDouble(v.toDouble(), m_scale));
        if (v.typeId() == QMetaType::QString)
            return parseText(v.toString());
        bool ok = false;
        const Decimal d = Decimal::fromVariant(v, &ok);
        if (!ok)
            throw ConvertError(quoted(v.toString()) + QStringLiteral(" is not a valid floating point value"),
                               ConvertError::Kind::Number);
        return QVariant::fromValue(d.rounded(m_scale));
    }
    case FieldType::Float:
        if (isDec)
            return v.value<Decimal>().toDouble();
        if (v.typeId() == QMetaType::QString)
            return parseText(v.toString());
        return v.toDouble();
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString)
            return parseText(v.toString());
        return v.toBool();
    case FieldType::Date:
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        return parseText(v.toString());
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        return parseText(v.toString());
    case FieldType::Time:
        if (v.typeId() == QMetaType::QTime)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time();
        return parseText(v.toString());
    case FieldType::Blob:
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        // The reverse of plainTextOfAny, which reads bytes as UTF-8, so text put into a blob comes
        // back as the same text.
        return v.toString().toUtf8();
    }
    return v;
}

QVariant Field::parseText(const QString &text) const
{
    const QString t = text.trimmed();
    // Emptying an input therefore clears the value. A Blob is left out of this, and blank text
    // becomes its bytes.
    if (t.isEmpty() && m_type != FieldType::Blob)
        return {};
    switch (m_type) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Unknown:
        // The text is returned with its outer blanks, which belong to a string value; the trimmed
        // t serves the blank test above and the typed forms below.
        return text;
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong n = asciiNumberText(t).toLongLong(&ok);
        if (!ok)
            throw ConvertError(quoted(t) + QStringLiteral(" is not a valid integer value"), ConvertError::Kind::Integer);
        return n;
    }
    case FieldType::Decimal: {
        const auto d = Decimal::parse(asciiNumberText(t));
        if (!d)
            throw ConvertError(quoted(t) + QStringLiteral(" is not a valid floating point value"),
                               ConvertError::Kind::Number);
        return QVariant::fromValue(d->rounded(m_scale));
    }
    case FieldType::Float: {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            throw ConvertError(quoted(t) + QStringLiteral(" is not a valid floating point value"),
                               ConvertError::Kind::Number);
        return d;
    }
    case FieldType::Boolean: {
        const QString l = t.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("1") || t == QStringLiteral("是") || l == QLatin1String("t")
            || l == QLatin1String("yes"))
            return true;
        if (l == QLatin1String("false") || l == QLatin1String("0") || t == QStringLiteral("否") || l == QLatin1String("f")
            || l == QLatin1String("no"))
            return false;
        // An unknown word is refused here instead of counting as false, so a typing error cannot
        // be stored as a value.
        throw ConvertError(quoted(t) + QStringLiteral(" is not a valid boolean value"), ConvertError::Kind::Boolean);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        QDate d;
        QTime tm;
        // The stored form is tried first because it needs no regular expression. Both parsers give
        // 00:00:00 when no time is written, so a DateTime starts at midnight; a Date field accepts
        // a time and drops it.
        if (parseStoredDateTime(t, &d, &tm) || parseDateParts(t, &d, &tm, nullptr)) {
            if (m_type == FieldType::Date)
                return d;
            return QDateTime(d, tm);
        }
        // Year, month and day in the right form, but no such day (2026-02-30).
        static const QRegularExpression dayForm(QStringLiteral("^\\s*\\d{4}[-/.]\\d{1,2}[-/.]\\d{1,2}(\\s|$)"));
        if (dayForm.match(t).hasMatch())
            throw ConvertError(quoted(t) + QStringLiteral(" is not an existing date"), ConvertError::Kind::Date,
                               displayLabel());
        throw ConvertError(quoted(t) + (m_type == FieldType::Date ? QStringLiteral(" is not a valid date")
                                                                   : QStringLiteral(" is not a valid date and time")),
                           ConvertError::Kind::Date, displayLabel());
    }
    case FieldType::Time: {
        // Two colons mean that seconds were written. Text without a colon fits neither form, gives
        // an invalid time and throws.
        const QTime tm = QTime::fromString(t, t.count(QLatin1Char(':')) == 2 ? QStringLiteral("h:m:s") : QStringLiteral("h:m"));
        if (!tm.isValid())
            throw ConvertError(quoted(t) + QStringLiteral(" is not a valid time"), ConvertError::Kind::Date);
        return tm;
    }
    case FieldType::Blob:
        return text.toUtf8();
    }
    return text;
}

// Static, so that a ValueRef can use it without a field; the display format of a field has no
// influence on this text.
QString Field::plainTextOfAny(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().normalized().toString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Midnight is taken as no time given: 2024-03-05 00:00:00 is written 2024-03-05, and a
        // DateTime field parses that back to the same value.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::Double:
        // Fifteen significant digits hide the remainder of binary fractions: 0.1 + 0.2 is written
        // 0.3 and not 0.30000000000000004.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        // parseText and isTrueText both ignore the case of these words, so the text is read back
        // as the same value.
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

QString Field::plainText(const QVariant &v) const { return plainTextOfAny(v); }

// Past the numeric test, the type held by the QVariant decides, not the type of the field: text in
// a date field matches none of the date types and is shown plain.
QString Field::formatDisplay(const QVariant &v) const
{
    if (m_displayFormat.isEmpty() || !v.isValid() || v.isNull())
        return plainText(v);
    if (isNumeric())
        return formatNumber(Decimal::fromVariant(v), m_displayFormat);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(qtDateFormat(m_displayFormat));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(qtDateFormat(m_displayFormat));
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(qtDateFormat(m_displayFormat));
    return plainText(v);
}

int defaultDisplayWidth(FieldType type, int size)
{
    switch (type) {
    case FieldType::String:
        // A size of 0 means that no length was declared, and the width is then 20.
        return size > 0 ? size : 20;
    case FieldType::Integer:
        return 10;
    case FieldType::Decimal:
    case FieldType::Float:
        return 10;
    case FieldType::Boolean:
        return 5;
    case FieldType::Date:
        return 10;
    case FieldType::Time:
        return 10;
    case FieldType::DateTime:
        return 18;
    case FieldType::Memo:
    case FieldType::Blob:
        return 10;
    case FieldType::Unknown:
        break;
    }
    return 10;
}

// Splits a declared type into its word and its numbers: NUMERIC(12,2) gives Decimal with precision
// 12 and scale 2. The three pointers are written without a check, so none may be null; they stay 0
// where the type has no such number.
FieldType fieldTypeFromDeclared(const QString &decl, int *size, int *precision, int *scale)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Z ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"));
    const auto m = re.match(decl.toUpper());
    *size = 0;
    *precision = 0;
    *scale = 0;
    if (!m.hasMatch())
        return FieldType::Unknown;
    // Runs of blanks inside the words are folded into one, so that DOUBLE PRECISION is found
    // however it was spaced.
    const QString w = m.captured(1).simplified();
    // Numbers left out give empty captures, which toInt turns into 0: NUMERIC(12) has a scale of
    // 0.
    const int a = m.captured(2).toInt();
    const int b = m.captured(3).toInt();
    if (w == QLatin1String("VARCHAR") || w == QLatin1String("CHAR") || w == QLatin1String("NVARCHAR")
        || w == QLatin1String("NCHAR") || w == QLatin1String("CHARACTER VARYING") || w == QLatin1String("CHARACTER")
        || w == QLatin1String("VARYING CHARACTER") || w == QLatin1String("NATIVE CHARACTER")) {
        *size = a;
        // A character type without a length sets no limit, so it is handled as a Memo with size 0.
        return a > 0 ? FieldType::String : FieldType::Memo;
    }
    if (w == QLatin1String("TEXT") || w == QLatin1String("CLOB") || w == QLatin1String("NTEXT"))
        return FieldType::Memo;
    if (w == QLatin1String("INTEGER") || w == QLatin1String("INT") || w == QLatin1String("SMALLINT")
        || w == QLatin1String("BIGINT") || w == QLatin1String("TINYINT") || w == QLatin1String("INT2")
        || w == QLatin1String("INT4") || w == QLatin1String("INT8") || w == QLatin1String("MEDIUMINT"))
        return FieldType::Integer;
    // A bare NUMERIC gets precision 18 and scale 0. MONEY has four decimals whatever stands in the
    // brackets.
    if (w == QLatin1String("NUMERIC") || w == QLatin1String("DECIMAL") || w == QLatin1String("MONEY")) {
        *precision = a > 0 ? a : 18;
        *scale = w == QLatin1String("MONEY") ? 4 : b;
        return FieldType::Decimal;
    }
    if (w == QLatin1String("FLOAT") || w == QLatin1String("REAL") || w == QLatin1String("DOUBLE")
        || w == QLatin1String("DOUBLE PRECISION") || w == QLatin1String("FLOAT8") || w == QLatin1String("FLOAT4"))
        return FieldType::Float;
    if (w == QLatin1String("BOOLEAN") || w == QLatin1String("BOOL") || w == QLatin1String("BIT"))
        return FieldType::Boolean;
    if (w == QLatin1String("DATE"))
        return FieldType::Date;
    if (w == QLatin1String("TIME"))
        return FieldType::Time;
    // Outside the character and decimal types a number in brackets is accepted and ignored:
    // TIMESTAMP(6) is a plain DateTime.
    if (w == QLatin1String("DATETIME") || w == QLatin1String("TIMESTAMP") || w == QLatin1String("SMALLDATETIME")
        || w == QLatin1String("TIMESTAMP WITHOUT TIME ZONE"))
        return FieldType::DateTime;
    if (w == QLatin1String("BLOB") || w == QLatin1String("BYTEA") || w == QLatin1String("IMAGE")
        || w == QLatin1String("VARBINARY") || w == QLatin1String("BINARY"))
        return FieldType::Blob;
    // A word that is not listed is no error: convert and parseText treat an Unknown field like a
    // String.
    return FieldType::Unknown;
}

} // namespace velmora
