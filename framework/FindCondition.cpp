/*
 * Turns one search descriptor and what the user entered for it into an SQL condition fragment. The
 * descriptor's FindKind steers each stage: which editor is offered, which input is refused, and
 * how the fragment is built. CheckFindInput is meant to run before the fragment is made, since the
 * builder reports no error and may answer bad input with an empty text. Writer does the building
 * for both public forms: without a parameter list it writes values as literals, with one it writes
 * named parameters and collects their values.
 */
#include "FindCondition.h"

#include <QRegularExpression>

namespace velmora {
namespace {

bool isKind(const QString &kind, std::initializer_list<const char *> kinds)
{
    // The comparison is exact, so callers pass a kind already trimmed and in upper case, as kindOf
    // gives it.
    for (const char *k : kinds)
        if (kind == QLatin1String(k))
            return true;
    return false;
}

QString kindOf(const TFindFieldData &d) { return d.FindKind.trimmed().toUpper(); }
QString typeOf(const TFindFieldData &d) { return d.DataType.trimmed().toUpper(); }

QString qualified(const QString &table, const QString &column)
{
    return table.isEmpty() ? column : table + QLatin1Char('.') + column;
}

// What the user entered, as both forms of a condition write it: without the
// characters neither database takes (a NUL, a half of a surrogate pair), so that
// the literal and the bound form compare the same text on both.
FindInput plainInput(FindInput in)
{
    // The argument is a copy, so cleaning it through pointers leaves the caller's input alone. The
    // relation is not among the cleaned members.
    for (QString *s : {&in.text, &in.year, &in.month, &in.picker, &in.valueBox, &in.popupId, &in.popupValue})
        *s = Dialect::plainText(*s);
    return in;
}

// Builds one fragment: the relation token and its spacing, and the compares the kinds share.
class Writer {
public:
    // The descriptor, the dialect and the parameter list are held by reference or pointer and must
    // outlive the writer; the input is copied in its cleaned form. A null `params` selects
    // literals.
    Writer(const TFindFieldData &d, const FindInput &in, TSqlType sqlType, FindDialogKind dialog, const Dialect &dl,
           QList<QPair<QString, QVariant>> *params = nullptr, const QString &prefix = QString())
        : m_d(d), m_in(plainInput(in)), m_sqlType(sqlType), m_multi(dialog == FindDialogKind::Multi), m_dl(dl),
          m_type(typeOf(d)), m_kind(kindOf(d)), m_params(params), m_prefix(prefix)
    {
    }

    // A typed value: a named parameter when the fragment is bound, else the quoted literal.
    QString bind(const QVariant &v) const
    {
        // Needs a parameter list. Names count on from its size: with the prefix "p" and an empty
        // list, the first value becomes :p1 and the next :p2.
        const QString name = m_prefix + QString::number(m_params->size() + 1);
        m_params->append({name, v});
        return QLatin1Char(':') + name;
    }
    QString text(const QString &v) const { return m_params ? bind(v) : FindLiteral::text(v, m_dl); }
    // A checked number stays bare; any other text is a text value.
    QString number(const QString &v) const { return FindLiteral::isNumber(v.trimmed()) ? v.trimmed() : text(v); }

    bool like() const { return m_in.relation == kLikeRelation; }
    // "<c> <op> <v>"; the multi-condition dialog's relation token carries a trailing space.
    QString cmp(const QString &c, const QString &v) const
    {
        return c + QLatin1Char(' ') + m_in.relation + (m_multi ? QStringLiteral("  ") : QStringLiteral(" ")) + v;
    }
    // Like ignores the case of Latin letters on every backend. A plain column of another type
    // is compared as text; a text column, or a column inside a descriptor's opening text, as it is.
    QString likeCmp(const QString &c, const QString &pattern, bool relationToken = true) const
    {
        // Matches a bare or qualified name such as T.CODE. A joined expression or an opening text
        // holds spaces or brackets and fails the match, so it takes the plain form below even when
        // the type is not "C".
        static const QRegularExpression plainColumn(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
        const QString lit = m_params ? bind(m_dl.likePatternValue(pattern)) : m_dl.likePatternLiteral(pattern);
        const QString v = (relationToken && m_multi) ? QLatin1Char(' ') + lit : lit;
        if (m_type != QLatin1String("C") && plainColumn.match(c).hasMatch())
            return m_dl.likeCaseless(c, v);
        return c + QLatin1Char(' ') + m_dl.likeCaselessKeyword() + QLatin1Char(' ') + v;
    }
    // A date column against a typed date: both by their date part.
    std::optional<QString> dateCmp(const QString &c, const QString &v) const
    {
        const auto date = FindLiteral::parseDate(v.trimmed());
        if (!date)
            return std::nullopt;
        // dateKey is applied to the column here and to the literal inside FindLiteral::date, so
        // both sides have the same form.
        return cmp(m_dl.dateKey(c), FindLiteral::date(*date, m_dl));
    }

    // Chooses the compare by relation first and by column type second: Like makes a contains
    // search for any type, then come text, date and number. A date column whose value is not a
    // readable date falls through to the last compare, where number() writes the value as text.
    QString basic(const QString &c, const QString &v) const
    {
        if (like())
            return likeCmp(c, QLatin1Char('%') + v + QLatin1Char('%'));
        if (m_type == QLatin1String("C"))
            return cmp(c, text(v));
        if (m_type == QLatin1String("D"))
            if (const auto s = dateCmp(c, v))
                return *s;
        QString col = c;
        // In this case a null counts as 0, so a search for "= 0" also finds rows where the column
        // was never filled.
        if (m_multi && m_sqlType == urSql_Server && isKind(m_kind, {"T", "LS", "B", "BLS", "S"}))
            col = QStringLiteral("COALESCE(") + c + QStringLiteral(",0)");
        return cmp(col, number(v));
    }

    // (10000 * year +100 * month) + day of a date column.
    QString dateExpr(const QString &c) const
    {
        // Makes a date one comparable number: 2000-08-08 gives 10000 * 2000 + 100 * 8 + 8 =
        // 20000808. Larger numbers are later dates, so the ordering relations work as well.
        return QStringLiteral("(10000 * ") + m_dl.yearOf(c) + QStringLiteral(" +100 * ") + m_dl.monthOf(c) +
               QStringLiteral(") + ") + m_dl.dayOf(c);
    }
    QString yearMonthExpr(const QString &c) const
    {
        return QStringLiteral("100 * ") + m_dl.yearOf(c) + QStringLiteral(" + ") + m_dl.monthOf(c);
    }

    QString build() const;

private:
    // The compared column; with joined columns, the text the grid shows of them together.
    QString col() const
    {
        // For column A of table T joined with B the result is "(COALESCE(T.A, '') || COALESCE(T.B,
        // ''))". The outer brackets keep the join together when a relation is put after it.
        const QString c = qualified(m_d.FindTable, m_d.FieldName);
        if (m_d.FindJoined.isEmpty())
            return c;
        // A null reads as empty text, as the grid shows it; "||" joins text on both databases.
        QString joined = QStringLiteral("(COALESCE(") + c + QStringLiteral(", '')");
        for (const QString &j : m_d.FindJoined)
            joined += QStringLiteral(" || COALESCE(") + qualified(m_d.FindTable, j) + QStringLiteral(", '')");
        return joined + QLatin1Char(')');
    }
    QString fcol() const { return qualified(m_d.FindTable, m_d.FindField); }
    // Closes the bracket that the descriptor's opening text left open; the kinds LS and BLS end
    // with it.
    QString close() const { return m_multi ? QStringLiteral(") ") : QStringLiteral(")"); }
    QString yearKind() const;
    QString dateKind() const;
    QString datesKind() const;
    QString subSelectKind() const;
    QString popupKind() const;
    QString bfKind() const;

    const TFindFieldData &m_d;
    // Held by value because it is the cleaned copy, not the caller's input.
    const FindInput m_in;
    TSqlType m_sqlType;
    bool m_multi;
    const Dialect &m_dl;
    QString m_type;
    QString m_kind;
    // Null for the literal form; otherwise the caller's list, to which bind() appends even though
    // the methods are const.
    QList<QPair<QString, QVariant>> *m_params;
    QString m_prefix;
};

QString Writer::yearKind() const
{
    // Both parts have to be whole numbers, or the condition is empty.
    bool yOk = false, mOk = false;
    const int year = m_in.year.trimmed().toInt(&yOk);
    const int month = m_in.month.trimmed().toInt(&mOk);
    if (!yOk || !mOk)
        return {};
    // A text column holds the period as written, so the month keeps its leading zero: 2000 and 08
    // compare with "2000年08月". Any other column is compared by number, here 100 * 2000 + 8 =
    // 200008.
    if (m_type == QLatin1String("C")) {
        const QString c = m_sqlType == urStandard ? m_d.FieldName : col();
        return cmp(c, text(m_in.year.trimmed() + QStringLiteral("年") + m_in.month.trimmed() + QStringLiteral("月")));
    }
    return cmp(yearMonthExpr(col()), QString::number(100 * year + month));
}

QString Writer::dateKind() const
{
    // A text column is compared with the picker's text exactly as entered, without parsing or
    // trimming. Types other than text and date have no date condition and give an empty text.
    if (m_type == QLatin1String("C"))
        return cmp(col(), text(m_in.picker));
    if (m_type != QLatin1String("D"))
        return {};
    const auto date = FindLiteral::parseDate(m_in.picker.trimmed());
    if (!date)
        return {};
    // The dereference relies on the check above: dateCmp parses the same trimmed text and is empty
    // only when that fails.
    if (m_sqlType == urSql_Server)
        return *dateCmp(col(), m_in.picker);
    return cmp(dateExpr(col()), QString::number(10000 * date->year() + 100 * date->month() + date->day()));
}

// DLS: the opening text in FieldName, the date column in FindField.
QString Writer::datesKind() const
{
    const auto date = FindLiteral::parseDate(m_in.picker.trimmed());
    if (!date)
        return {};
    if (m_sqlType == urSql_Server)
        return col() + QLatin1Char(' ') + *dateCmp(m_d.FindField, m_in.picker) + QLatin1Char(')');
    // The closing bracket belongs to the opening text in FieldName. col() puts FindTable in front
    // of that text when it is set, while the date column in FindField is used as written.
    return col() + QLatin1Char(' ') +
           cmp(dateExpr(m_d.FindField), QString::number(10000 * date->year() + 100 * date->month() + date->day())) +
           QLatin1Char(')');
}

QString Writer::subSelectKind() const
{
    // The compare is made on the column of the inner table, and the outer column is tested for
    // membership: "T.ID IN (SELECT ID FROM S WHERE NAME = 'x') ". SubWhereField is used as
    // written, without a table in front.
    const QString &v = m_in.picker;
    QString inner;
    if (like())
        inner = likeCmp(m_d.SubWhereField, QLatin1Char('%') + v + QLatin1Char('%'));
    else if (m_type == QLatin1String("C"))
        inner = cmp(m_d.SubWhereField, text(v));
    else if (m_type == QLatin1String("D"))
        inner = dateCmp(m_d.SubWhereField, v).value_or(cmp(m_d.SubWhereField, text(v)));
    else
        inner = cmp(m_d.SubWhereField, number(v));
    return fcol() + QStringLiteral(" IN (SELECT ") + m_d.SubSelectField + QStringLiteral(" FROM ") + m_d.SubTable +
           QStringLiteral(" WHERE ") + inner + QStringLiteral(") ");
}

// ES, ESB, ELS: the column against the key the popup returned; "Like" matches keys that begin with it.
QString Writer::popupKind() const
{
    // The compare uses the key, not the text shown in the picker. With Like, the key 01 becomes
    // the pattern 01%, so keys such as 0102 match and 1101 does not.
    const QString &id = m_in.popupId;
    QString s;
    if (like())
        s = likeCmp(fcol(), id + QLatin1Char('%'));
    else if (m_type == QLatin1String("C"))
        s = cmp(fcol(), text(id));
    else
        s = cmp(fcol(), number(id));
    return m_kind == QLatin1String("ELS") ? s + QLatin1Char(')') : s;
}

// BF: the popup's ID is the condition; a "*" in it marks where the compare goes.
QString Writer::bfKind() const
{
    // Anything from the first "@" on is cut off before the text is used.
    const QString id = SplitBfPopupId(m_in.popupId).id;
    const QString compare = basic(col(), m_in.picker);
    const int star = id.indexOf(QLatin1Char('*'));
    // Without a "*" the popup's text is the whole condition, and the picker's value has no part in
    // it.
    if (star < 0)
        return id;
    // Only the first "*" is replaced: "X AND (*)" becomes "X AND (", the compare, and ")". At most
    // 255 characters after the star are kept.
    return (id.left(star) + compare + id.mid(star + 1, 255)).trimmed();
}

QString Writer::build() const
{
    const QString &k = m_kind;
    // The simple dialog supports fewer kinds: BLS, ESB, LDT, LBS and BT build a condition in the
    // multi-condition dialog only. An unsupported kind gives an empty text, so a new kind for both
    // dialogs has to be added to this list as well as to the branches below.
    if (!m_multi && !isKind(k, {"T", "LS", "Y", "D", "DLS", "B", "S", "BF", "DS", "ES", "ELS", "DSF", "DT", "BS"}))
        return {};
    if (k == QLatin1String("T"))
        return basic(col(), m_in.text);
    if (k == QLatin1String("LS"))
        return basic(col(), m_in.text) + close();
    if (k == QLatin1String("B") || k == QLatin1String("S"))
        return basic(col(), m_in.valueBox);
    if (k == QLatin1String("BLS"))
        return basic(col(), m_in.valueBox) + close();
    if (k == QLatin1String("DSF") || k == QLatin1String("DT"))
        return basic(col(), m_in.picker);
    if (k == QLatin1String("LDT"))
        return basic(col(), m_in.picker) + QLatin1Char(')');
    if (k == QLatin1String("Y"))
        return yearKind();
    if (k == QLatin1String("D"))
        return dateKind();
    if (k == QLatin1String("DLS"))
        return datesKind();
    if (k == QLatin1String("DS"))
        return subSelectKind();
    if (isKind(k, {"ES", "ESB", "ELS"}))
        return popupKind();
    // The owner's own condition text, as its code returned it.
    if (k == QLatin1String("BS"))
        return m_in.popupId;
    // FieldName holds the opening text here, so the owner's text is put straight after it and the
    // bracket is closed.
    if (k == QLatin1String("LBS"))
        return m_d.FieldName + m_in.popupId + QLatin1Char(')');
    // A contains search whatever relation was passed; false leaves out the extra space that the
    // multi-condition dialog's relation token brings.
    if (k == QLatin1String("BT"))
        return likeCmp(col(), QLatin1Char('%') + m_in.picker.trimmed() + QLatin1Char('%'), false);
    if (k == QLatin1String("BF"))
        return bfKind();
    return {};
}

bool allDigits(const QString &s)
{
    // An empty text does not count as digits. The comparison with '0' and '9' admits ASCII digits
    // only, where QChar::isDigit would also take those of other scripts.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Keeps what follows the first separator, when there is one.
QString afterSeparator(const QString &s, const QString &sep)
{
    const int i = s.indexOf(sep);
    // A text without the separator comes back unchanged and untrimmed; otherwise at most 200
    // characters after it are kept, then trimmed.
    return i < 0 ? s : s.mid(i + sep.size(), 200).trimmed();
}

QString beforeSeparator(const QString &s, const QString &sep)
{
    const int i = s.indexOf(sep);
    return i < 0 ? s : s.left(i);
}

} // namespace

TFindConnectNamearray DefaultFindConnections()
{
    // Each pair is the SQL token followed by the name shown for it.
    return {{kLikeRelation, kLikeRelationName},
            {QStringLiteral("="), kEqualRelationName},
            {QStringLiteral("<>"), QStringLiteral("不等于")},
            {QStringLiteral("<="), QStringLiteral("小于等于")},
            {QStringLiteral(">="), QStringLiteral("大于等于")}};
}

QList<int> OfferedFindFields(const TFindFieldDataArray &fields)
{
    // The result holds positions in the given array, not copies, so it is valid only while the
    // array keeps its order. A field needs both a caption and a kind to be offered.
    QList<int> out;
    for (int i = 0; i < fields.size(); ++i)
        if (!fields[i].Caption.isEmpty() && !fields[i].FindKind.trimmed().isEmpty())
            out.append(i);
    return out;
}

QString FindListedName(const TFindFieldData &d)
{
    // A year-and-month field is listed under its FindField, which holds its caption; other kinds
    // are listed under Caption.
    return kindOf(d) == QLatin1String("Y") ? d.FindField : d.Caption;
}

// Searches the offered fields only and does not stop at a match, so of two fields with the same
// name the last one wins. Gives -1 when there is none.
int FindFieldByListedName(const TFindFieldDataArray &fields, const QString &name)
{
    int found = -1;
    for (int i : OfferedFindFields(fields))
        if (FindListedName(fields[i]) == name)
            found = i;
    return found;
}

// Sets only what differs from FindEditorSetup's defaults, so a kind without a branch gets the
// plain defaults. The kinds listed here have to agree with those handled by CheckFindInput and
// Writer::build.
FindEditorSetup FindEditorFor(const TFindFieldData &d)
{
    const QString k = kindOf(d);
    const bool number = typeOf(d) == QLatin1String("N");
    const QColor red(0xFF, 0, 0), blue(0, 0, 0xFF);
    FindEditorSetup s;
    if (isKind(k, {"T", "LS", "LT"})) {
        s.editor = FindEditor::Text;
        // A numeric column takes number input only and loses Like, since a contains search works
        // on text.
        s.numberOnly = number;
        s.withoutLike = number;
    } else if (k == QLatin1String("Y")) {
        s.editor = FindEditor::YearMonth;
        s.withoutLike = true;
    } else if (isKind(k, {"D", "DLS"})) {
        s.editor = FindEditor::Picker;
        s.datePicker = true;
        s.withoutLike = true;
    } else if (isKind(k, {"B", "BLS"})) {
        s.editor = FindEditor::ValueBox;
        s.withoutLike = true;
        // The choices come from FindField, separated by semicolons; empty parts are dropped, so
        // "a;;b;" offers a and b.
        for (const QString &v : d.FindField.split(QLatin1Char(';')))
            if (!v.isEmpty())
                s.values.append(v);
    } else if (k == QLatin1String("S")) {
        s.editor = FindEditor::ValueBox;
        s.ownerValues = true;
    } else if (isKind(k, {"DS", "DSF", "DT", "LDT"})) {
        s.editor = FindEditor::Picker;
        s.ownerPopup = true;
        // Among these kinds only DT and LDT lose Like on a numeric column; DS and DSF keep it.
        s.withoutLike = number && isKind(k, {"DT", "LDT"});
    } else if (isKind(k, {"ES", "ELS"})) {
        s.editor = FindEditor::Picker;
        s.ownerPopup = true;
        s.withoutLike = true;
        s.pickerColor = red;
    } else if (k == QLatin1String("ESB")) {
        s.editor = FindEditor::Picker;
        s.ownerPopup = true;
        s.withoutLike = true;
        s.pickerReadOnly = true;
        s.pickerColor = blue;
    } else if (isKind(k, {"BS", "LBS"})) {
        s.editor = FindEditor::Picker;
        s.ownerPopup = true;
        s.pickerReadOnly = true;
        s.pickerColor = blue;
        // These kinds take the owner's condition text as it is, so the relation has no effect on
        // the fragment and its box is disabled.
        s.relationFixed = true;
        s.relationEnabled = false;
    } else if (k == QLatin1String("BT")) {
        s.editor = FindEditor::Picker;
        s.ownerPopup = true;
        s.relationFixed = true;
        s.relationEnabled = false;
    } else if (k == QLatin1String("BF")) {
        s.editor = FindEditor::Picker;
        s.ownerPopup = true;
        s.pickerReadOnly = true;
        s.pickerColor = blue;
        s.relationFixed = true;
    } else if (k == QLatin1String("MAX")) {
        s.ownerPopup = true;
    }
    return s;
}

// Gives the first failure found, with its message and the editor to focus, or nullopt when the
// input may be searched. A null descriptor means that no field was chosen.
std::optional<FindCheckFailure> CheckFindInput(const TFindFieldData *d, const FindInput &in)
{
    const QString needValue = QStringLiteral("必须有一个查找的值");
    if (!d)
        return FindCheckFailure{QStringLiteral("必须有一个查找字段"), FindFocus::FieldBox};
    if (in.relation.isEmpty())
        return FindCheckFailure{QStringLiteral("必须有一个查找关系"), FindFocus::RelationBox};
    const QString k = kindOf(*d);
    if (isKind(k, {"T", "LS"})) {
        if (in.text.trimmed().isEmpty())
            return FindCheckFailure{needValue, FindFocus::TextEdit};
    } else if (k == QLatin1String("Y")) {
        // The editors take digits only; pasted text of the right length is refused the same way.
        if (in.year.isEmpty())
            return FindCheckFailure{QStringLiteral("必须有一个查找的年份"), FindFocus::YearEdit};
        // The length is tested along with the digits, so "00" is refused as a year and, below, "8"
        // as a month where "08" is accepted.
        if (in.year.size() != 4 || !allDigits(in.year))
            return FindCheckFailure{QStringLiteral("错误的年份,正确的年份如2000年是:“2000”"), FindFocus::YearEdit};
        if (in.month.isEmpty())
            return FindCheckFailure{QStringLiteral("必须有一个查找的月份"), FindFocus::MonthEdit};
        if (in.month.size() != 2 || !allDigits(in.month))
            return FindCheckFailure{QStringLiteral("错误的月份,正确的月份如8月是:“08”"), FindFocus::MonthEdit};
    } else if (isKind(k, {"D", "DLS"})) {
        if (in.picker.isEmpty())
            return FindCheckFailure{QStringLiteral("必须有一个查找的日期"), FindFocus::PickerEdit};
        // The text is parsed untrimmed, so a date with a space beside it is refused here although
        // the builder would trim it.
        if (!FindLiteral::parseDate(in.picker))
            return FindCheckFailure{QStringLiteral("错误的日期格式,正确的日期格式如2000年8月8日是:“2000-08-08”"),
                                    FindFocus::PickerEdit};
    } else if (isKind(k, {"B", "BLS", "S"})) {
        if (in.valueBox.isEmpty())
            return FindCheckFailure{needValue, FindFocus::ValueBox};
    } else if (isKind(k, {"DS", "BF", "DSF", "DT", "LDT", "BS", "LBS", "BT"})) {
        if (in.picker.isEmpty())
            return FindCheckFailure{needValue, FindFocus::PickerEdit};
    } else if (isKind(k, {"ES", "ESB", "ELS"})) {
        if (in.picker.isEmpty())
            return FindCheckFailure{needValue, FindFocus::PickerEdit};
        // The condition is built from the popup's key while the user sees the picker's text. Both
        // a key and an unchanged text are required, or the search could look for something other
        // than what is shown.
        if (in.popupId.isEmpty())
            return FindCheckFailure{QStringLiteral("必须从弹出的窗口里选择一个值"), FindFocus::PickerEdit};
        if (in.picker != in.popupValue)
            return FindCheckFailure{QStringLiteral("选择出来的值不能改变"), FindFocus::PickerEdit};
    }
    // A number column is compared with the value as a number: a typed text that is none is refused
    // here rather than compared as text by one database and refused by the other.
    if (typeOf(*d) == QLatin1String("N") && in.relation != kLikeRelation) {
        const QString bad = QStringLiteral("查找的值必须是一个数字");
        if (isKind(k, {"T", "LS", "LT"}) && !FindLiteral::isNumber(in.text.trimmed()))
            return FindCheckFailure{bad, FindFocus::TextEdit};
        if (isKind(k, {"DS", "DSF", "DT", "LDT", "BF"}) && !in.picker.isEmpty() &&
            !FindLiteral::isNumber(in.picker.trimmed()))
            return FindCheckFailure{bad, FindFocus::PickerEdit};
        if (isKind(k, {"B", "BLS", "S"}) && !FindLiteral::isNumber(in.valueBox.trimmed()))
            return FindCheckFailure{bad, FindFocus::ValueBox};
    }
    return std::nullopt;
}

BfPopupId SplitBfPopupId(const QString &id)
{
    // "A=1@B" gives "A=1" and true; an id without "@" comes back whole with false.
    const int at = id.indexOf(QLatin1Char('@'));
    if (at < 0)
        return {id, false};
    return {id.left(at), true};
}

QString FindConditionText(const TFindFieldData &d, const FindInput &in, TSqlType sqlType, FindDialogKind dialog,
                          const Dialect &dialect)
{
    // Without a parameter list the writer puts the values into the text as literals of the
    // dialect.
    return Writer(d, in, sqlType, dialog, dialect).build();
}

DrillSql FindConditionBound(const TFindFieldData &d, const FindInput &in, TSqlType sqlType, FindDialogKind dialog,
                            const Dialect &dialect, const QString &prefix)
{
    DrillSql out;
    // Building the text fills out.params as a side effect, in the order the names are given out.
    // The list is new for each call and numbering restarts at 1, so fragments joined into one
    // statement need different prefixes.
    out.sql = Writer(d, in, sqlType, dialog, dialect, &out.params, prefix).build();
    return out;
}

// Reduces a text to the part between its separators, and the order of the steps matters: leading
// parts ended by full-width semicolons go first, then everything from "?" on, then leading parts
// ended by ASCII semicolons. "a；b；c?d" becomes "b；c?d", then "c?d", then "c". Only the simple
// dialog also cuts at the full-width question mark, before the other steps.
QString CleanFindText(const QString &text, FindDialogKind dialog)
{
    QString s = text.trimmed();
    if (dialog == FindDialogKind::Simple)
        s = beforeSeparator(s, QStringLiteral("？"));
    // Up to two leading parts are dropped here and up to three in the loop below; a pass that
    // finds no separator changes nothing.
    for (int i = 0; i < 2; ++i)
        s = afterSeparator(s, QStringLiteral("；"));
    s = beforeSeparator(s, QStringLiteral("?"));
    for (int i = 0; i < 3; ++i)
        s = afterSeparator(s, QStringLiteral(";"));
    return s;
}

namespace FindLiteral {

QString text(const QString &value, const Dialect &d) { return d.textLiteral(value); }

bool isNumber(const QString &value)
{
    // Accepts an optional sign with digits and a point, such as "-3", "12." and ".5". Empty text,
    // spaces, exponents as in "1e5" and thousands separators are refused, so callers trim first.
    // Numbers that pass are written into the SQL unquoted, so widening this pattern also widens
    // what reaches the statement bare.
    static const QRegularExpression re(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return re.match(value).hasMatch();
}

QString number(const QString &value, const Dialect &d)
{
    const QString v = value.trimmed();
    // Only a checked number is written bare; other text becomes a quoted literal.
    return isNumber(v) ? v : text(value, d);
}

QString date(const QDate &value, const Dialect &d)
{
    // The literal is wrapped by dateKey just as a column is, so the two can be compared directly.
    return d.dateKey(d.textLiteral(value.toString(QLatin1String(kDateFormat))));
}

std::optional<QDate> parseDate(const QString &value)
{
    // The value must be exactly ten characters, with nothing trimmed here. A well-formed day that
    // does not exist, such as 2001-02-29, fails the validity test below.
    if (value.size() != 10)
        return std::nullopt;
    const QDate date = QDate::fromString(value, QLatin1String(kDateFormat));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace FindLiteral

} // namespace velmora
