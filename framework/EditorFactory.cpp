/*
 * Builds the data-bound editors, labels and panels of an edit form from TEditorData entries.
 * makePanel() walks the entries; for each, makeEditor() creates a control, mostly by the kind that
 * kindOf() derives from the entry, the schema and the column list, and makeLabel() adds the
 * caption. Audit columns come from fixed tables of field names and captions, which also serve the
 * free functions for column lists. makeEditor() writes the control back into the shared column
 * list, so the order of creation matters when a field gets two editors.
 */
#include "EditorFactory.h"

#include "ByteWidth.h"
#include "DBControls.h"
#include "KQChildUnit.h"
#include "KQEditUnit.h"
#include "KQLEditUnit.h"
#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "TableStatements.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace velmora {

namespace {

struct AuditColumn {
    const char *field;
    const char *caption;
};
constexpr AuditColumn kAudit[] = {
    {"EDIT_NAME", "修改人员"}, {"EDIT_DATE", "修改日期"}, {"CREATE_NAME", "建档人员"}, {"CREATE_DATE", "建档日期"}};
// Audit columns with a caption but no read-only editor of their own.
constexpr AuditColumn kVerifyAudit[] = {{"VERIFY_NAME", "审核人员"}, {"VERIFY_DATE", "审核日期"}};

// The kind a schema column's type asks for, Auto when it says nothing particular.
TEditorKind kindOfType(const QString &type)
{
    const QString t = type.toUpper();
    if (t == QLatin1String("IMAGE"))
        return TEditorKind::Picture;
    if (t == QLatin1String("TEXT"))
        return TEditorKind::Memo;
    if (t == QLatin1String("DATETIME"))
        return TEditorKind::Date;
    // Matched by prefix so that a type with its precision, such as NUMERIC(18,2), counts as a
    // number too.
    if (t.startsWith(QLatin1String("INT")) || t.startsWith(QLatin1String("NUMERIC")) || t.startsWith(QLatin1String("DECIMAL"))
        || t == QLatin1String("FLOAT") || t == QLatin1String("REAL") || t == QLatin1String("SMALLINT"))
        return TEditorKind::Number;
    return TEditorKind::Text;
}

} // namespace

QString AuditCaption(const QString &fieldName)
{
    for (const AuditColumn &a : kAudit)
        if (fieldName == QLatin1String(a.field))
            return QString::fromUtf8(a.caption);
    for (const AuditColumn &a : kVerifyAudit)
        if (fieldName == QLatin1String(a.field))
            return QString::fromUtf8(a.caption);
    return {};
}

void FillAuditCaptions(TFieldsDataArray &fields)
{
    // A caption already set is kept; a field that is no audit column gets empty text back and so
    // stays without one.
    for (TFieldsData &f : fields)
        if (f.Caption.isEmpty())
            f.Caption = AuditCaption(f.FieldName);
}

TFieldsDataArray AuditFieldsData(bool verified, int nameWidth, int dateWidth, const QString &findTable)
{
    TFieldsDataArray fields;
    // The order here is the order of the columns: six entries with the verify pair, four without
    // it.
    for (const char *who : {"VERIFY", "CREATE", "EDIT"}) {
        if (!verified && QLatin1String(who) == QLatin1String("VERIFY"))
            continue;
        const QString name = QLatin1String(who) + QStringLiteral("_NAME");
        const QString date = QLatin1String(who) + QStringLiteral("_DATE");
        fields.append({.FieldName = name, .Caption = AuditCaption(name), .DataType = "C", .Width = nameWidth,
                       .FindKind = "T", .FindTable = findTable});
        fields.append({.FieldName = date, .Caption = AuditCaption(date), .DataType = "D", .Width = dateWidth,
                       .FindKind = "D", .FindTable = findTable});
    }
    return fields;
}

EditorFactory::EditorFactory(DataSource *source, const QString &table, TFieldsDataRef columns)
    : m_source(source), m_table(table), m_columns(std::move(columns))
{
}

const TFieldsData *EditorFactory::column(const QString &fieldName) const
{
    if (m_columns)
        for (const TFieldsData &c : *m_columns)
            if (c.FieldName == fieldName)
                return &c;
    return nullptr;
}

TEditorKind EditorFactory::kindOf(const TEditorData &d) const
{
    // The sources are asked from the most specific to the most general, and the answer is a
    // concrete kind, never Auto; makeEditor() relies on this to use Auto as its sign for an entry
    // with a Button.
    if (d.Kind != TEditorKind::Auto)
        return d.Kind;
    if (!d.Items.isEmpty())
        return TEditorKind::ValueList;
    const schema::TableDef *t = schema::findTable(m_table);
    const schema::ColumnDef *c = t ? schema::findColumn(*t, d.FieldName) : nullptr;
    const TEditorKind byType = c ? kindOfType(QLatin1String(c->type)) : TEditorKind::Text;
    // Decided before the column list is asked: a TEXT column listed there as "C" would otherwise
    // get a single-line editor instead of a memo.
    if (byType == TEditorKind::Picture || byType == TEditorKind::Memo)
        return byType;
    if (const TFieldsData *col = column(d.FieldName)) {
        if (col->DataType == QLatin1String("N"))
            return TEditorKind::Number;
        if (col->DataType == QLatin1String("D"))
            return TEditorKind::Date;
        if (col->DataType == QLatin1String("C"))
            return TEditorKind::Text;
    }
    return byType;
}

int EditorFactory::byteLimit(const QString &fieldName) const { return schema::columnByteWidth(m_table, fieldName); }

QString EditorFactory::captionOf(const TEditorData &d) const
{
    if (!d.Caption.isEmpty())
        return d.Caption;
    const TFieldsData *c = column(d.FieldName);
    // The field name stands in only for a column that is not listed; a listed one gives its
    // caption even when that is empty.
    return c ? c->Caption : d.FieldName;
}

namespace {

// The button editor of an entry with a Pick: typed like its kind, the button and
// Enter running the choice.
TKQDBComboEdit *makeButtonEditor(const TEditorData &d, TEditorKind kind, int bytes, DataSource *source, QWidget *parent)
{
    auto *e = new TKQDBComboEdit(parent);
    e->setDataSource(source);
    e->setDataField(d.FieldName);
    // Copied because the handlers below run long after this call, when the entry `d` may be gone.
    const Pick pick = *d.Button;
    e->setGlyphKind(pick.Glyph);
    if (!pick.Hint.isEmpty())
        e->setButtonHint(pick.Hint);
    if (kind == TEditorKind::Number) {
        e->setEditType(etFloat);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else if (kind == TEditorKind::Date) {
        e->setEditType(etDate);
        e->setMaxLength(10);
    } else if (bytes > 0) {
        limitBytes(e, bytes, d.UpperCase);
    }
    // Asked at each click or Enter, since the dataset can enter and leave editing while the
    // control lives.
    auto editing = [e] { return e->dataLink()->editing(); };
    QObject::connect(e, &TKQCustomComboEdit::OnButtonClick, e, [e, pick, editing] {
        guardControl(e, [&] {
            // A choice marked AnyState may also run while the record is only being viewed.
            if (!pick.AnyState && !editing())
                return;
            if (pick.Choose() && e->window()) {
                // The choice may have taken the focus, so it returns here first and the step to
                // the next control starts from this editor.
                e->setFocus();
                TKQChild::FocusNextControl(e->window(), true);
            }
        });
    });
    if (pick.OnEnter)
        e->OnSelect = [e, pick, editing](bool &keepFocus) {
            // With EmptyOnly, Enter in a filled box skips the choice and leaves keepFocus as the
            // caller set it.
            if (!editing() || (pick.EmptyOnly && !e->text().trimmed().isEmpty()))
                return;
            // A choice that returns false holds the user in this box; a successful one lets Enter
            // move on.
            keepFocus = !pick.Choose();
        };
    return e;
}

} // namespace

QWidget *EditorFactory::makeEditor(const TEditorData &d, QWidget *parent) const
{
    QWidget *w = nullptr;
    // The entry's own limit goes before the schema's width; with neither above 0 no byte limit is
    // set.
    const int bytes = d.Bytes > 0 ? d.Bytes : byteLimit(d.FieldName);
    // Tested first, so an entry with a unit becomes an amount box even if it also names a kind or
    // a Button.
    if (!d.Unit.isEmpty() || d.Kind == TEditorKind::Amount) {
        auto *e = new TKQLDBComboEdit(parent);
        e->setDataSource(m_source);
        e->setDataField(d.FieldName);
        e->setEditType(etFloat);
        e->setButtonCaption(d.Unit);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w = e;
    } else switch (d.Button ? TEditorKind::Auto : kindOf(d)) {
    case TEditorKind::Auto:
        // The switch sends every entry with a Button here whatever its kind; the real kind is
        // worked out again to set typing and alignment.
        if (d.Button) {
            w = makeButtonEditor(d, kindOf(d), bytes, m_source, parent);
            break;
        }
        [[fallthrough]];
    case TEditorKind::Text:
    case TEditorKind::Number:
    case TEditorKind::Integer: {
        auto *e = new TKQDBEdit(parent, m_source, d.FieldName);
        // An Integer entry is asked again as Auto, so that the column itself decides on right
        // alignment or a byte limit.
        if (kindOf({.FieldName = d.FieldName, .Kind = d.Kind == TEditorKind::Integer ? TEditorKind::Auto : d.Kind})
            == TEditorKind::Number) {
            e->setEditType(etFloat);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        } else if (bytes > 0) {
            limitBytes(e, bytes, d.UpperCase);
        }
        // Must follow the block above, which sets etFloat for a numeric column; the later call
        // makes the box take integers.
        if (d.Kind == TEditorKind::Integer)
            e->setEditType(etInteger);
        w = e;
        break;
    }
    case TEditorKind::Date: {
        auto *e = new TKQDBComboEdit(parent);
        e->setDataSource(m_source);
        e->setDataField(d.FieldName);
        e->setGlyphKind(gkDropDown); // the date button shows the drop-down arrow, not a blank face
        // Forms that hang pickers on their editors leave this button as it is.
        e->setProperty(kDatePickerButton, true);
        QObject::connect(e, &TKQCustomComboEdit::OnButtonClick, e, [e] {
            if (!e->dataLink()->editing())
                return;
            // An empty result leaves the field's value untouched.
            const QString picked = SelectDateDialog(e->text(), G().ServerDate);
            if (!picked.isEmpty())
                guardControl(e, [&] { e->field()->setAsString(picked); });
        });
        w = e;
        break;
    }
    case TEditorKind::ValueList: {
        auto *e = new TKQDBComboBox(parent, m_source, d.FieldName);
        e->addItems(d.Items);
        w = e;
        break;
    }
    case TEditorKind::Check:
        w = new DBCheckBox(parent, m_source, d.FieldName);
        break;
    case TEditorKind::Memo:
        w = new DBMemo(parent, m_source, d.FieldName);
        break;
    case TEditorKind::Picture:
        w = new DBImage(parent, m_source, d.FieldName);
        break;
    case TEditorKind::Amount: // made above
        break;
    }
    w->setObjectName(d.Name.isEmpty() ? d.FieldName : d.Name);
    // Applies to line edits only; for a memo, picture or check box the cast gives null and the
    // limit is ignored.
    if (d.MaxLength > 0)
        if (auto *line = qobject_cast<QLineEdit *>(w))
            setEditMaxLength(line, d.MaxLength);
    if (d.ReadOnly)
        setControlTag(w, 2); // read-only in every state
    if (d.ClickFocus)
        w->setFocusPolicy(Qt::ClickFocus);
    // Handed out only now, so the receiver gets a control that already has its name, limits and
    // read-only tag.
    if (d.Into)
        d.Into(w);
    // The first editor made for a field stays registered; a second one for the same field does not
    // replace it.
    if (m_columns)
        for (TFieldsData &c : *m_columns)
            if (c.FieldName == d.FieldName && !c.EditControl)
                c.EditControl = w;
    return w;
}

QLabel *EditorFactory::makeLabel(const TEditorData &d, QWidget *parent) const
{
    auto *l = new QLabel(captionOf(d), parent);
    l->setObjectName(QStringLiteral("Label_") + (d.Name.isEmpty() ? d.FieldName : d.Name));
    if (d.LabelInto)
        d.LabelInto(l);
    if (d.LabelColor.isValid())
        l->setStyleSheet(QStringLiteral("color: %1").arg(d.LabelColor.name()));
    // The label names its editor (made before it beside it): messages about the field use its text.
    if (parent && !d.Name.isEmpty())
        if (auto *e = parent->findChild<QWidget *>(d.Name, Qt::FindDirectChildrenOnly))
            l->setBuddy(e);
    return l;
}

QList<EditorFactory::AuditEditor> EditorFactory::makeAuditEditors(QWidget *parent, const QString &prefix) const
{
    QList<AuditEditor> out;
    const schema::TableDef *t = schema::findTable(m_table);
    if (!t)
        return out;
    int n = 0;
    for (const AuditColumn &a : kAudit) {
        // Counted before the column is looked up, so a number always belongs to the same audit
        // column: without EDIT_DATE the names end in 1, 3 and 4.
        ++n;
        if (!schema::findColumn(*t, QLatin1String(a.field)))
            continue;
        auto *e = new DBEdit(parent, m_source, QLatin1String(a.field));
        e->setObjectName(prefix + QString::number(n));
        // Tag 3: read-only in every state and out of the tab order.
        setControlTag(e, 3);
        e->setDataReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        out.append({new QLabel(QString::fromUtf8(a.caption), parent), e});
    }
    return out;
}

QFrame *EditorFactory::makePanel(QWidget *parent, const QString &name, const QString &title,
                                    const QList<TEditorData> &editors, const QString &auditPrefix,
                                    QList<DBEdit *> *auditEdits) const
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    auto *g = new QGridLayout(panel);
    // Without a title the first editor takes row 0 and the panel gets no frame.
    int row = 0;
    if (!title.isEmpty()) {
        panel->setFrameShape(QFrame::StyledPanel);
        auto *t = new QLabel(title, panel);
        QFont f = t->font();
        f.setBold(true);
        t->setFont(f);
        g->addWidget(t, row++, 0, 1, 4);
    }
    for (const TEditorData &d : editors) {
        // Made before its label, because makeLabel() searches the panel for the named editor to
        // set it as buddy.
        QWidget *e = makeEditor(d, panel);
        g->addWidget(makeLabel(d, panel), row, 0);
        g->addWidget(e, row, 1, 1, 3);
        ++row;
    }
    if (!auditPrefix.isEmpty()) {
        const QList<AuditEditor> audit = makeAuditEditors(panel, auditPrefix);
        for (int i = 0; i < audit.size(); ++i) {
            // Two pairs share a row: the first uses grid columns 0 and 1, the second 2 and 3, and
            // the third starts the next row.
            g->addWidget(audit[i].label, row + i / 2, (i % 2) * 2);
            g->addWidget(audit[i].edit, row + i / 2, (i % 2) * 2 + 1);
            if (auditEdits)
                auditEdits->append(audit[i].edit);
        }
    }
    // Only the editor columns stretch, so extra width goes to the boxes and not to the labels.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    return panel;
}

} // namespace velmora
