/*
 * Keeps a form's controls and buttons in step with the state of its dataset. A state change
 * reaches doStateChange, which runs the own handling once it is hooked and then the base's. The
 * own handling sets the controls, switches the linked buttons for browsing or editing, and last
 * lets the user's rights switch off what the state allowed. The control pass sorts widgets by tag
 * and by the two change flags and leaves the rest to rules chosen by class name, so flags and
 * rights must be set before the pass that should heed them.
 */
#include "KQDataSourceUnit.h"
#include "KQQueryUnit.h"
#include "DBControls.h"

#include <QMetaProperty>
#include <string>
#include <unordered_map>

namespace velmora {

namespace {

// Goes through the property by name, so actions and buttons are treated alike. A null pointer,
// from a button never linked or already destroyed, is skipped.
void setEnabledOf(QObject *o, bool on)
{
    if (o)
        o->setProperty("enabled", on);
}

bool enabledOf(const QObject *o) { return o && o->property("enabled").toBool(); }

bool hasProperty(const QObject *o, const char *name) { return o->metaObject()->indexOfProperty(name) >= 0; }

void setReadOnlyOf(QWidget *w, bool ro)
{
    // The data edit is asked first, so that its own data lock is used even if it also has a
    // readOnly property. Widgets with neither stay as they are.
    if (auto *e = qobject_cast<DBEdit *>(w))
        e->setDataReadOnly(ro);
    else if (hasProperty(w, "readOnly"))
        w->setProperty("readOnly", ro);
}

// The colours of a control: its own colour properties where it has them, and its base colour.
void setColoursOf(QWidget *w, const QColor &normal, const QColor &focus)
{
    if (hasProperty(w, "color"))
        w->setProperty("color", normal);
    if (hasProperty(w, "colorOnFocus"))
        w->setProperty("colorOnFocus", focus);
    // The exit colour follows the normal colour, so a control that keeps one does not return to
    // the colour of the previous state.
    if (hasProperty(w, "colorOnExit"))
        w->setProperty("colorOnExit", normal);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, normal);
    w->setPalette(p);
}

bool isDataEdit(const QWidget *w) { return kqIsA(w, "TKQDBEdit") || kqIsA(w, "DBEdit"); }

// The locking roles of a master's or a detail's control while the other changes:
// 3 and 4 make a data edit read-only, reached by the mouse only, and settle the
// control (true); 2 makes it read-only before the class rules.
bool lockedByRole(QWidget *w, int role)
{
    // Returns true for other widgets as well, so the caller leaves a label or a list with role 3
    // or 4 untouched.
    if (role == 3 || role == 4) {
        if (isDataEdit(w)) {
            setReadOnlyOf(w, true);
            w->setFocusPolicy(Qt::ClickFocus);
        }
        return true;
    }
    if (role == 2 && isDataEdit(w))
        setReadOnlyOf(w, true);
    // False sends the control on to classRules, which must also treat role 2 as read-only for
    // edits, or it would undo the line above.
    return false;
}

} // namespace

bool kqIsA(const QObject *o, const char *name)
{
    if (!o || !name)
        return false;
    // A control pass asks this of every widget of a window, a dozen names each: the
    // answer is kept by class and name (checked by its text, the pointer only finds it).
    struct Answer {
        std::string name;
        bool is = false;
    };
    struct Key {
        const QMetaObject *meta;
        const char *name;
        // Compares the address of the name, not its text. Equal names at two addresses merely get
        // an entry each.
        bool operator==(const Key &k) const { return meta == k.meta && name == k.name; }
    };
    struct KeyHash {
        size_t operator()(const Key &k) const { return qHashMulti(0, k.meta, k.name); }
    };
    // One map for each thread, so no lock is needed.
    thread_local std::unordered_map<Key, Answer, KeyHash> answers;
    const QMetaObject *const meta = o->metaObject();
    // A miss inserts an entry without a name, which the text comparison below tells from a
    // finished answer.
    Answer &answer = answers[Key{meta, name}];
    if (answer.name == name)
        return answer.is;
    // The reference points into the map, so after clear() it must not be used again; the question
    // is asked anew and then finds a nearly empty map.
    if (answers.size() > 4096) {
        answers.clear();
        return kqIsA(o, name);
    }
    const QLatin1String want(name);
    answer.name = name;
    answer.is = false;
    // Climbs the class chain and also accepts a name after a namespace. For "DBEdit",
    // "velmora::DBEdit" fits because the character before the last six is a colon;
    // "velmora::TKQDBEdit" does not, having a Q there.
    for (const QMetaObject *m = meta; m && !answer.is; m = m->superClass()) {
        const QLatin1String cls(m->className());
        answer.is = cls == want || (cls.endsWith(want) && cls.size() > want.size() + 1 &&
                                    cls.at(cls.size() - want.size() - 1) == QLatin1Char(':'));
    }
    return answer.is;
}

TKQDataSource::TKQDataSource(QObject *owner) : DataSource(owner)
{
    setAutoEdit(false); // typing never starts editing; the form's buttons do
    // Climbs to the first widget and takes its window, so the owner may be a plain child object of
    // the form. Without any widget in the chain m_owner stays null and SetControlsState does
    // nothing.
    for (QObject *o = owner; o; o = o->parent()) {
        if (auto *w = qobject_cast<QWidget *>(o)) {
            m_owner = w->window();
            break;
        }
    }
}

void TKQDataSource::HookStateChange()
{
    if (m_hooked)
        return;
    // Set before the call, because doStateChange reads it to decide whether the own handling runs.
    m_hooked = true;
    doStateChange();
}

void TKQDataSource::doStateChange()
{
    if (m_hooked)
        DoStateChange();
    DataSource::doStateChange(); // the form's own handler, in every case
}

// With ActiveColor off the whole handling is skipped, buttons and rights included, not just the
// colours.
void TKQDataSource::DoStateChange()
{
    // An open passes through its opening state to browsing or, failing, to inactive:
    // the controls are set there.
    if (!ActiveColor || state() == DatasetState::Opening)
        return;
    SetControlsState();
    const bool browsing = !isEditing();
    for (QObject *b : {Button_Add.data(), Button_New.data(), Button_Edit.data(), Button_Delete.data(),
                       Button_Prior.data(), Button_Next.data(), Button_First.data(), Button_Last.data(),
                       Button_Print.data(), Button_Find.data(), Button_Check.data(), Button_Close.data(),
                       ButtonNew.data(), ButtonAdd.data(), ButtonEdit.data(), ButtonPrint.data(), ButtonCheck.data(),
                       ButtonFind.data(), ButtonOther.data(), ButtonDelete.data(), ButtonPrior.data(),
                       ButtonNext.data(), ButtonFirst.data(), ButtonLast.data(), SpeedButton1.data(),
                       SpeedButton2.data(), SpeedButton3.data(), SpeedButton4.data(), SpeedButton5.data()})
        setEnabledOf(b, browsing);
    for (QObject *b : {Button_Save.data(), Button_Cancel.data(), ButtonCancel.data(), ButtonSave.data()})
        setEnabledOf(b, !browsing);
    // Must come after both loops: rights only switch buttons off. A right given back therefore
    // shows at the next state change, when the loops enable the button again.
    UpdateButtonRights();
}

void TKQDataSource::UpdateButtonRights()
{
    // Example: a delete button disabled during an edit stays disabled although RightDelete is
    // true, since false && true is false. Save, cancel and navigation buttons depend on no right.
    auto apply = [](QObject *b, bool right) {
        if (b)
            setEnabledOf(b, enabledOf(b) && right);
    };
    for (QObject *b : {ButtonNew.data(), ButtonAdd.data(), Button_Add.data(), Button_New.data()})
        apply(b, RightAdd);
    for (QObject *b : {ButtonEdit.data(), Button_Edit.data()})
        apply(b, RightEdit);
    for (QObject *b : {ButtonPrint.data(), Button_Print.data()})
        apply(b, RightPrint);
    for (QObject *b : {ButtonCheck.data(), Button_Check.data()})
        apply(b, RightCheck);
    for (QObject *b : {ButtonDelete.data(), Button_Delete.data()})
        apply(b, RightDelete);
}

// The first matching branch alone applies, and a widget that fits none is left unchanged. The role
// is the tag as the current mode reads it; the tag is the raw number.
void TKQDataSource::classRules(QWidget *w, int role, int tag, const Colours &c)
{
    const bool t2 = role == 2;
    // The combo edits (most derive from the edits) take their own rules first.
    if (kqIsA(w, "TKQDBComboEdit") || kqIsA(w, "TKQComboEdit")) {
        setReadOnlyOf(w, c.readOnly || t2 || role == 7);
        // The button normally works only during an edit. Roles 6 and 7 turn this round: a role 7
        // control is read-only in both states here, with its button usable while browsing.
        bool button = !c.browsing;
        if (role == 6 || role == 7)
            button = c.browsing;
        if (hasProperty(w, "buttonEnabled"))
            w->setProperty("buttonEnabled", button);
        setColoursOf(w, c.normal, c.focus);
    } else if (kqIsA(w, "TKQLDBComboEdit") || kqIsA(w, "TKQLComboEdit")) {
        setReadOnlyOf(w, c.readOnly || t2 || role == 7);
        setColoursOf(w, c.normal, c.focus);
    } else if (kqIsA(w, "TKQEdit") || kqIsA(w, "TKQDBEdit") || kqIsA(w, "DBEdit")) {
        setReadOnlyOf(w, c.readOnly || t2);
        setColoursOf(w, c.normal, c.focus);
    } else if (kqIsA(w, "TKQDBComboBox") || kqIsA(w, "DBComboBox")) {
        setReadOnlyOf(w, c.readOnly || t2);
        setColoursOf(w, c.normal, c.focus);
    } else if (kqIsA(w, "TKQDBLookupListBox") || kqIsA(w, "TKQDBLookupComboBox")) {
        // Role 2 means the reverse of its meaning for edits: it keeps a lookup writable in both
        // states, as tag 200 does.
        setReadOnlyOf(w, (t2 || tag == 200) ? false : c.readOnly);
        setColoursOf(w, c.normal, c.focus);
    } else if (kqIsA(w, "TKQListBox") || kqIsA(w, "TKQComboBox")) {
        // These plain lists follow the opposite rhythm to the editors: usable while browsing,
        // disabled during an edit, unless role 2 keeps them enabled.
        w->setEnabled(t2 ? true : c.browsing);
        setColoursOf(w, c.normal, c.focus);
    }
}

void TKQDataSource::SetControlsState()
{
    QWidget *form = m_owner;
    if (!form)
        return;
    const bool browsing = !isEditing();
    // While browsing the focus colour equals the normal one, so entering a control does not
    // highlight it. Read-only and browsing are the same value here.
    Colours c{browsing ? BrowseColor : EditColor, browsing ? BrowseColor : ColorOnFocus, browsing, browsing};
    const QList<QWidget *> all = form->findChildren<QWidget *>();
    for (QWidget *w : all) {
        const int tag = controlTag(w);
        // Grids are settled before the modes and tags are looked at, so the rule holds in every
        // mode; a disabled grid takes no click that could move to another row. Tag 1 exempts a
        // grid.
        if (kqIsA(w, "TKQDBGrid") || kqIsA(w, "TKQNDBGrid")) {
            if (tag != 1)
                w->setEnabled(browsing);
            continue;
        }
        // Tested first, so the master rules win when both flags are set.
        if (IS_MASTER_CHANGE) {
            if (tag >= 500)
                continue; // the detail's controls
            if (lockedByRole(w, tag))
                continue;
            if (tag == 5 && (kqIsA(w, "TKQDBComboEdit") || kqIsA(w, "TKQComboEdit")))
                continue;
            classRules(w, tag, tag, c);
            // The data combo edits once more: read-only by state only (a tag 7 keeps its button rule).
            if (kqIsA(w, "TKQDBComboEdit") || kqIsA(w, "TKQLDBComboEdit")) {
                // Example: during an edit, classRules has just made a tag 7 control read-only;
                // this makes it writable again.
                setReadOnlyOf(w, c.readOnly || tag == 2);
                setColoursOf(w, c.normal, c.focus);
            }
            continue;
        }
        if (IS_DETAIL_CHANGE) {
            if (tag < 500)
                continue;
            // Detail tags carry the master's roles plus 500: 503 gives role 3 and 507 role 7,
            // while 500, 501 and 508 give role 0, the plain class rules.
            const int role = (tag >= 502 && tag <= 507) ? tag - 500 : 0;
            if (lockedByRole(w, role))
                continue;
            classRules(w, role, tag, c);
            continue;
        }
        if (tag == 30) {
            w->setEnabled(browsing);
            continue;
        }
        // Tag 100 keeps a widget out of the pass altogether: neither colour nor state is touched.
        if (tag == 100)
            continue;
        if (tag == 3 || tag == 4) {
            if (isDataEdit(w)) {
                setReadOnlyOf(w, true);
                w->setFocusPolicy(Qt::ClickFocus);
            }
            continue;
        }
        if (tag == 2 && isDataEdit(w))
            setReadOnlyOf(w, true);
        if (tag == 5) {
            w->setEnabled(browsing);
            continue;
        }
        classRules(w, tag, tag, c);
    }
}

void CreateFormDataset(QWidget *form, TKQQuery *&query, UpdateSql *&update, TKQDataSource *&source, bool cached)
{
    // The form becomes the parent of all three objects, so they are deleted with it.
    query = new TKQQuery(form);
    query->setObjectName(QStringLiteral("Query"));
    update = new UpdateSql(form);
    update->setObjectName(QStringLiteral("UpdateSQL1"));
    if (cached) {
        query->setCachedUpdates(true);
        query->setUpdateObject(update);
    }
    source = new TKQDataSource(form);
    source->setObjectName(QStringLiteral("DS"));
    // The constructor took the form's top-level window; this narrows the pass to the form itself,
    // which matters when the form sits inside another window.
    source->setOwnerForm(form);
    source->setDataset(query);
    // Allows the own handling but does not start it: that still waits for HookStateChange.
    source->ActiveColor = true;
}

} // namespace velmora
