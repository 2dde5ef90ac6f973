/*
 * Shows a preview of the room form's slot grid with a button per slot and lets the user change one
 * slot at a time. The constructor fills m_preview with buttons and editors, and the layout steps
 * later move and caption those widgets. When the window is shown, the rows of the handed-in query
 * are laid out over the whole preview; a click reads that slot's row from SYS_ROOM_FIELD_TABLE,
 * runs the slot editor and lays out just that slot again. takeRequest has to run before the window
 * is shown, or the preview stays unarranged and clicks skip the table read.
 */
#include "SetRoomFieldFormUnit.h"

#include "Database.h"
#include "Dataset.h"
#include "DbError.h"
#include "Field.h"
#include "KQEditUnit.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "Prompt.h"
#include "SelectRoomFieldFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QFrame>
#include <QShowEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <memory>

namespace velmora {

// Just the bare pointer is kept, so the query has to stay alive for as long as this window may
// arrange its fields.
void TSetRoomFieldForm::takeRequest(const RoomFieldSettingsRequest &r) { FieldSettingsQuery = r.FieldSettingsQuery.data(); }

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
// Left edges and widths are indexed by grid column, so both arrays need an entry for each of the
// four columns.
constexpr int kButtonLefts[] = {0, 208, 420, 631};
constexpr int kButtonWidths[] = {77, 80, 79, 79};
} // namespace

TSetRoomFieldForm::TSetRoomFieldForm(QWidget *owner) : QDialog(owner), m_options(RoomDesignerSlotOptions())
{
    setObjectName(QStringLiteral("SetRoomFieldForm"));
    setWindowTitle(QStringLiteral("房产字段设置窗口"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(849, 299);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    setFont(f);

    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(0, 0, 849, 229);
    Panel3->setFrameShape(QFrame::StyledPanel);
    makeSlotButtons();
    Label10 = new QLabel(QStringLiteral("字符字段8、字符字段9 和备注字段可以输入160英文字符,其他字符字段可以输入50个英文字符"),
                         Panel3);
    Label10->setObjectName(QStringLiteral("Label10"));
    QFont lf(QStringLiteral("宋体"));
    lf.setPixelSize(12);
    Label10->setFont(lf);
    Label10->setStyleSheet(QStringLiteral("color: red"));
    Label10->setGeometry(155, 196, 560, 16);
    makePreviewEditors();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 229, 849, 70);
    Button_Close = new QPushButton(QStringLiteral("关闭"), Panel1);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    Button_Close->setGeometry(367, 22, 75, 25);
    // Push buttons in a dialog are auto-default otherwise, and Enter would then close the window.
    Button_Close->setAutoDefault(false);
    // The result is Rejected even after slots were changed; the opener learns of changes through
    // changedData(), not through the result code.
    connect(Button_Close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// The slot buttons, captions of the preview: each opens the slot editor on its slot.
void TSetRoomFieldForm::makeSlotButtons()
{
    // Slots count from 1, so the list is one entry longer than the number of slots and entry 0
    // stays unused.
    m_preview.Captions.resize(m_options.noteSlot() + 1);
    for (int n = 1; n <= m_options.noteSlot(); ++n) {
        auto *b = new QToolButton(Panel3);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(n));
        b->setText(m_options.FreeCaption);
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoRaise(true);
        // Six-character captions fit the designed button widths at 12 pixels without padding.
        QFont bf = b->font();
        bf.setPixelSize(12);
        b->setFont(bf);
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }"));
        // Slots run four to a row: slot 6 gives (6 - 1) % 4 = 1, the second column. The note slot
        // is pinned to the left edge; as slot 33 the formula would give 0 too, so the special case
        // matters once the slot count changes.
        const int c = n == m_options.noteSlot() ? 0 : (n - 1) % 4;
        const QPoint p = SlotEditorPos(m_options, n);
        b->setGeometry(kButtonLefts[c], p.y(), kButtonWidths[c], 20);
        connect(b, &QToolButton::clicked, this, [this, n] { SpeedButtonClick(n); });
        m_preview.Captions[n] = b;
    }
}

// The preview editors: read-only, bound to no dataset, designed below the panel's bottom edge.
void TSetRoomFieldForm::makePreviewEditors()
{
    const EditorFactory factory(nullptr, QStringLiteral("KQ_ROOM_TABLE"));
    // The first top of 240 lies beyond the panel's height of 229, so an editor that no slot claims
    // is clipped by the panel without having to be hidden.
    int designTop = 240;
    for (const TSlotEditorRule &r : m_options.Rules) {
        for (const QString &name : {r.Editor, r.Parked}) {
            // A name that several rules share gets a single widget. A second one would take over
            // the entry in Editors and leave the first on the panel with nothing to move it.
            if (name.isEmpty() || m_preview.editor(name))
                continue;
            // The name prefix decides the kind: such a name becomes a date editor and any other
            // name a text editor.
            const bool combo = name.startsWith(QStringLiteral("KQDBComboEdit_"));
            QWidget *w = factory.makeEditor(
                {.FieldName = r.FieldName, .Name = name, .Kind = combo ? TEditorKind::Date : TEditorKind::Text}, Panel3);
            if (auto *e = qobject_cast<TKQDBComboEdit *>(w))
                e->setEnabled(false);
            if (auto *e = qobject_cast<TKQDBEdit *>(w))
                e->setReadOnly(true);
            w->setGeometry(m_options.EditorLefts[0], designTop,
                           name == m_options.NoteEditor ? m_options.NoteWidth : m_options.EditorWidth, 20);
            designTop += 2;
            m_preview.Editors.insert(name, w);
        }
    }
}

void TSetRoomFieldForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Arranging on those would lay the whole preview out again from the query, which
    // SpeedButtonClick does not reopen after a change.
    if (!e->spontaneous())
        ArrangeRoomFields();
}

void TSetRoomFieldForm::ArrangeRoomFields()
{
    // Without settings rows FieldsLoaded stays false, and a slot click then starts from the
    // built-in or empty values without reading the table.
    if (!FieldSettingsQuery || FieldSettingsQuery->recordCount() <= 0)
        return;
    FieldsLoaded = true;
    ApplySlotGeometry(LayoutSlots(SlotFieldRows(FieldSettingsQuery), m_options), m_options, m_preview);
}

void TSetRoomFieldForm::PlaceFieldEditor(const QString &fieldName, const QString &findType, int order,
                                         const QString &displayName)
{
    // One row laid by the same rules; only what it placed is applied, so the rest of the preview stays.
    ApplySlotGeometry(LayoutSlots({{fieldName, displayName, findType, QString::number(order)}}, m_options), m_options,
                      m_preview, false);
}

// Gathers the slot's present values, lets the dialog edit them and carries the result back into
// the preview. Slots 1 and 33 are looked up by their fixed columns, ROOM_ID and ROOM_TEXT_NOTE,
// and have built-in values when no row is found; slots 2 to 32 start empty in that case.
void TSetRoomFieldForm::SpeedButtonClick(int slot)
{
    struct Values {
        QString name, display, type, findType, width, displayWidth;
        bool sort = false;
    } v;
    const Values roomId{"ROOM_ID", QStringLiteral("房号"), "String", "T", "20", "13"};
    const Values note{"ROOM_TEXT_NOTE", QStringLiteral("备注"), "String", "T", "160", "80"};
    bool found = false;
    TSlotRowAsRead asRead;
    if (FieldsLoaded) {
        try {
            asRead = ReadSlotRow(kDb, QStringLiteral("SYS_ROOM_FIELD_TABLE"), slot,
                                 slot == 1    ? QStringLiteral("ROOM_ID")
                                 : slot == 33 ? QStringLiteral("ROOM_TEXT_NOTE")
                                              : QString());
            if (!asRead.isEmpty()) {
                found = true;
                // A null value becomes an empty string here, so the dialog cannot tell null from
                // empty by these fields.
                auto s = [&asRead](const char *c) { return asRead.value(QLatin1String(c)).toString(); };
                v = {s("FIELD_NAME"), s("FIELD_DISPLAY_NAME"), s("FIELD_TYPE"), s("FIELD_FIND_TYPE"), s("FIELD_WIDTH"),
                     s("FIELD_DISPLAY_WIDTH"), s("FIELD_ORDER_TYPE") == QStringLiteral("是")};
            }
        } catch (const std::exception &e) {
            // A failed read ends the click before the dialog opens. Going on would offer empty or
            // built-in values for a slot whose stored row is merely unread.
            ShowErrorMsg(QString::fromUtf8(e.what()));
            return;
        }
    }
    if (!found && (slot == 1 || slot == 33))
        v = slot == 1 ? roomId : note;

    TSelectRoomFieldForm dlg;
    // Stays empty when the table was not read or holds no row for the slot, even if the built-in
    // values of slot 1 or 33 are filled in below.
    dlg.SlotAsRead = asRead;
    dlg.FieldName = v.name;
    dlg.FieldDisplayName = v.display;
    dlg.FieldType = v.type;
    dlg.FieldWidth = v.width;
    dlg.FieldDisplayWidth = v.displayWidth;
    dlg.FieldFindType = v.findType;
    dlg.FieldOrder = QString::number(slot);
    dlg.CheckBox1->setChecked(v.sort);
    ForceFocus(&dlg);
    if (DialogRunner::exec(&dlg) != QDialog::Accepted)
        return; // nothing written: the opener keeps its layouts
    // Emptying a slot that held no column writes nothing either.
    if (!(v.name.isEmpty() && dlg.FieldName.isEmpty()))
        Modified = true;
    // The dialog's fields serve both ways: they were filled before it ran, and after acceptance
    // they hold the values to show.
    SpeedButton(slot)->setText(dlg.FieldDisplayName);
    // Slots 1 and 33 get just their caption; for the slots between them the column may have
    // changed, so the matching editor is placed as well.
    if (slot >= 2 && slot <= 32)
        PlaceFieldEditor(dlg.FieldName, dlg.FieldFindType, slot, dlg.FieldDisplayName);
}

VELMORA_REGISTER_KIND(velmora::kinds::SetRoomField, TSetRoomFieldForm);

} // namespace velmora
