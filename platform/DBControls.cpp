/*
 * Ties Qt widgets to single fields of a data source. Each control hangs load() on its link's
 * data-change callback and, save for the picture, store() on the update callback, and only then
 * binds. A user's change first asks the link to go into edit, is marked modified, and is written
 * by updateRecord() at once, on Enter or when the focus leaves; these writes run in
 * guardControl(), which hands exceptions to one shared handler. Where a widget's signal also fires
 * for changes made in code, m_loading keeps a load from being taken for the user's input. The
 * lookup controls take their rows from a LookupList and load again after each refill.
 */
#include "DBControls.h"
#include "JpegImage.h"
#include "Prompt.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPixmap>

namespace velmora {

namespace {

ControlErrorHandler &errorHandler()
{
    // Built on the first call, so a handler may be installed at any point of start-up. It is empty
    // until then, which reportControlError() reads as "use the message box".
    static ControlErrorHandler h;
    return h;
}

// Keys that change the text of an edit.
bool isEditingKey(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo) || e->matches(QKeySequence::Delete))
        return true;
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete)
        return true;
    // Arrow and function keys carry no text, and Ctrl or Alt combinations are commands, so neither
    // puts the dataset into edit. Ctrl+C, for example, falls through to false.
    return !e->text().isEmpty() && e->text().at(0).isPrint()
           && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

} // namespace

void setControlErrorHandler(ControlErrorHandler h) { errorHandler() = std::move(h); }

void reportControlError(QWidget *w, std::exception_ptr e)
{
    // An installed handler replaces the message box completely; it also gets the AbortError that
    // the default swallows.
    if (errorHandler()) {
        errorHandler()(w, e);
        return;
    }
    // Rethrowing is the way to get back the type behind an exception_ptr. An AbortError ends here
    // without a message; std::exception stands last so that the more specific types are matched
    // first.
    try {
        std::rethrow_exception(e);
    } catch (const AbortError &) {
    } catch (const ConvertError &x) {
        PromptService::instance().message(w, QStringLiteral("错误信息"), x.message(), PromptService::Icon::Error);
    } catch (const DbError &x) {
        PromptService::instance().message(w, QStringLiteral("错误信息"), x.message(), PromptService::Icon::Error);
    } catch (const DatasetError &x) {
        PromptService::instance().message(w, QStringLiteral("错误信息"), x.message(), PromptService::Icon::Error);
    } catch (const std::exception &x) {
        PromptService::instance().message(w, QStringLiteral("错误信息"), QString::fromLocal8Bit(x.what()),
                                          PromptService::Icon::Error);
    }
}

// False means that fn did not run to its end, even when nothing was shown to the user. A result
// that fn computes has to be carried out through a captured variable, as the callers do with ok.
bool guardControl(QWidget *w, const std::function<void()> &fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        reportControlError(w, std::current_exception());
        return false;
    }
}

void DataBound::bind(DataSource *src, const QString &field)
{
    // The field name goes in before the source, so the link already knows its field when the
    // source is attached. An empty name or a null source leaves that half of the link as it was.
    if (!field.isEmpty())
        m_link.setFieldName(field);
    if (src)
        m_link.setDataSource(src);
}

// ---------------------------------------------------------------- edit

DBEdit::DBEdit(QWidget *parent, DataSource *src, const QString &field) : QLineEdit(parent)
{
    m_link.onDataChange = [this] { load(); };
    m_link.onUpdateData = [this] { store(); };
    m_link.onActiveChange = [this](bool) { load(); };
    // textEdited fires for typing but not for setText(), so text put in by load() does not mark
    // the link modified.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!m_loading)
            m_link.setModified();
    });
    bind(src, field);
}

void DBEdit::setDataReadOnly(bool ro) { setReadOnly(ro); }

void DBEdit::load()
{
    m_loading = true;
    Field *f = m_link.field();
    if (!f) {
        setText(QString());
    } else {
        // 32767 is QLineEdit's own default, so the field's size is taken only where no other limit
        // was set: a String field of size 20 stops typing at 20 characters, while a limit of 10
        // set by the form stays. It is set before the text, as a change of limit cuts the text
        // already there.
        if (f->dataType() == FieldType::String && f->size() > 0 && (maxLength() == 32767 || maxLength() == 0))
            setMaxLength(f->size());
        const QString t = (hasFocus() && m_link.editing()) ? f->text() : f->displayText();
        // setText() moves the cursor to the end and drops the undo history, so equal text is left
        // alone.
        if (t != text())
            setText(t);
    }
    m_loading = false;
}

void DBEdit::store()
{
    if (Field *f = m_link.field())
        f->setText(text());
}

void DBEdit::keyPressEvent(QKeyEvent *e)
{
    // Esc keeps what was typed: it goes on to the window (its cancel button).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_link.modified()) {
        // Enter is passed on whether or not the write succeeded, so the line edit's own Enter
        // signals still fire; after a failure the typed text stays in place.
        guardControl(this, [this] { m_link.updateRecord(); });
        QLineEdit::keyPressEvent(e);
        return;
    }
    // The dataset has to be in edit before the text changes. When edit() refuses or raises, ok
    // stays false and the key is swallowed with a beep, so the text never runs ahead of the
    // record. Keys that change nothing skip this and leave the dataset's state alone.
    if (isEditingKey(e) && !isReadOnly() && m_link.field()) {
        bool ok = false;
        guardControl(this, [&] { ok = m_link.edit(); });
        if (!ok) {
            QApplication::beep();
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // Text that is still modified, for instance after a failed write, must not be overwritten by a
    // reload.
    if (!m_link.modified())
        load(); // the editing text in place of the display text
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    // A failed write keeps the typed text and selects it for correction. Otherwise modified() is
    // asked again after the write, and once it is clear the field's display text comes back.
    if (m_link.modified() && !guardControl(this, [this] { m_link.updateRecord(); })) {
        selectAll();
    } else if (!m_link.modified()) {
        load();
    }
    QLineEdit::focusOutEvent(e);
}

// ---------------------------------------------------------------- combo box

DBComboBox::DBComboBox(QWidget *parent, DataSource *src, const QString &field) : QComboBox(parent)
{
    m_link.onDataChange = [this] { load(); };
    m_link.onUpdateData = [this] { store(); };
    // This signal fires for a picked item, for typing in an editable combo and for changes made by
    // load(); the flag sorts out the last.
    connect(this, &QComboBox::currentTextChanged, this, [this] {
        if (m_loading)
            return;
        if (!m_link.editing() && !guardControl(this, [this] { m_link.edit(); }))
            return;
        // guardControl() only tells that edit() raised nothing, so whether it took effect is
        // tested here. A list-only combo writes its pick at once; an editable one waits until it
        // loses the focus, so that half-typed text is not written. If editing was refused, load()
        // brings the field's text back.
        if (m_link.editing()) {
            m_link.setModified();
            if (!isEditable())
                guardControl(this, [this] { m_link.updateRecord(); });
        } else {
            load();
        }
    });
    bind(src, field);
}

void DBComboBox::setReadOnly(bool ro)
{
    // The flag is what the key, wheel and mouse handlers test; the inner line edit exists only
    // while the combo is editable and needs its own setting.
    m_readOnly = ro;
    if (isEditable() && lineEdit())
        lineEdit()->setReadOnly(ro);
}

void DBComboBox::load()
{
    m_loading = true;
    Field *f = m_link.field();
    const QString t = f ? f->asString() : QString();
    const int i = findText(t);
    if (isEditable()) {
        // The index comes first because setting it replaces the edit text, with -1 emptying it.
        // Setting the text afterwards lets an editable combo show a value that is not among its
        // items; a list-only combo shows nothing for it.
        setCurrentIndex(i);
        setEditText(t);
    } else {
        setCurrentIndex(i);
    }
    m_loading = false;
}

void DBComboBox::store()
{
    if (Field *f = m_link.field())
        f->setText(currentText());
}

void DBComboBox::keyPressEvent(QKeyEvent *e)
{
    if (m_readOnly && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab) {
        // Accepting the event keeps the key from travelling on to the parent widget; only Tab and
        // Shift+Tab get through.
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBComboBox::wheelEvent(QWheelEvent *e)
{
    // Turning the wheel would otherwise pick another item without the list being opened.
    if (m_readOnly)
        return;
    QComboBox::wheelEvent(e);
}

void DBComboBox::mousePressEvent(QMouseEvent *e)
{
    if (m_readOnly) {
        // The control still takes the focus, but the drop-down does not open.
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QComboBox::mousePressEvent(e);
}

void DBComboBox::focusOutEvent(QFocusEvent *e)
{
    // This is where text typed into an editable combo reaches the record.
    if (m_link.modified())
        guardControl(this, [this] { m_link.updateRecord(); });
    QComboBox::focusOutEvent(e);
}

// ---------------------------------------------------------------- check box

DBCheckBox::DBCheckBox(QWidget *parent, DataSource *src, const QString &field) : QCheckBox(parent)
{
    m_link.onDataChange = [this] { load(); };
    m_link.onUpdateData = [this] { store(); };
    bind(src, field);
}

void DBCheckBox::load()
{
    m_loading = true;
    Field *f = m_link.field();
    bool on = false;
    // A null or missing field shows as unchecked. A number counts as checked when it is not zero,
    // so 5 is checked; text is checked only when it equals m_checked, letter case aside, and any
    // other text shows as unchecked.
    if (f && !f->isNull()) {
        if (f->dataType() == FieldType::Boolean || f->isNumeric())
            on = f->asBoolean() || (f->isNumeric() && f->asInteger() != 0);
        else
            on = f->asString().compare(m_checked, Qt::CaseInsensitive) == 0;
    }
    setChecked(on);
    m_loading = false;
}

// Writes the form that load() reads back. A numeric field only receives 1 or 0, so a 5 that is
// switched off and on again ends as 1.
void DBCheckBox::store()
{
    Field *f = m_link.field();
    if (!f)
        return;
    if (f->dataType() == FieldType::Boolean)
        f->setValue(isChecked());
    else if (f->isNumeric())
        f->setValue(isChecked() ? 1 : 0);
    else
        f->setText(isChecked() ? m_checked : m_unchecked);
}

// Qt calls this when the user toggles the box, but not for setChecked(), so load() cannot start a
// write. Editing is obtained before the mark flips, which leaves a refused click without visible
// effect.
void DBCheckBox::nextCheckState()
{
    if (m_readOnly)
        return;
    bool ok = false;
    guardControl(this, [&] { ok = m_link.edit(); });
    if (!ok)
        return;
    // The mark has to flip before updateRecord(), as store() takes the new value from isChecked().
    QCheckBox::nextCheckState();
    m_link.setModified();
    guardControl(this, [this] { m_link.updateRecord(); });
}

// ---------------------------------------------------------------- memo

DBMemo::DBMemo(QWidget *parent, DataSource *src, const QString &field) : QPlainTextEdit(parent)
{
    m_link.onDataChange = [this] { load(); };
    m_link.onUpdateData = [this] { store(); };
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        // textChanged arrives after the text has changed, and for setPlainText() too. A refusal
        // can therefore not block the key as DBEdit does; it undoes the change by loading the
        // field's text again.
        if (!m_link.editing() && !m_link.edit()) {
            load();
            return;
        }
        m_link.setModified();
    });
    bind(src, field);
}

void DBMemo::load()
{
    m_loading = true;
    Field *f = m_link.field();
    const QString t = f ? f->asString() : QString();
    // setPlainText() resets the cursor and the undo history, so it is skipped when the text is
    // already the same.
    if (t != toPlainText())
        setPlainText(t);
    m_loading = false;
}

void DBMemo::store()
{
    if (Field *f = m_link.field())
        f->setText(toPlainText());
}

void DBMemo::focusOutEvent(QFocusEvent *e)
{
    if (m_link.modified())
        guardControl(this, [this] { m_link.updateRecord(); });
    QPlainTextEdit::focusOutEvent(e);
}

// ---------------------------------------------------------------- image

DBImage::DBImage(QWidget *parent, DataSource *src, const QString &field) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    // No update callback is set: the control holds nothing unsaved, since loadPicture() writes
    // straight into the field.
    m_link.onDataChange = [this] { load(); };
    bind(src, field);
}

void DBImage::setStretch(bool on)
{
    m_stretch = on;
    showPicture();
}

void DBImage::load()
{
    Field *f = m_link.field();
    // Emptied first, so that a null field, a missing one or undecodable bytes leave no picture of
    // the previous record behind.
    m_pixmap = QPixmap();
    if (f && !f->isNull()) {
        try {
            m_pixmap = QPixmap::fromImage(DecodePicture(f->asBytes()));
        } catch (const PictureError &) {
            // a blob that is no picture shows nothing
        }
    }
    showPicture();
}

// Without a field nothing happens; when the dataset will not go into edit, a DatasetError reaches
// the caller. The shown picture is not touched here, as m_pixmap changes only in load().
void DBImage::loadPicture(const QByteArray &bytes)
{
    Field *f = m_link.field();
    if (!f)
        return;
    if (!m_link.editing() && !m_link.edit())
        throw DatasetError(QStringLiteral("Dataset not in edit or insert mode"));
    f->setValue(bytes);
}

void DBImage::showPicture()
{
    if (m_pixmap.isNull()) {
        clear();
        return;
    }
    // Scaling starts from the untouched m_pixmap each time, so repeated resizing does not add up
    // losses. The proportions are not kept: a 400x300 picture in a 200x200 label becomes 200x200.
    setPixmap(m_stretch ? m_pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : m_pixmap);
}

void DBImage::resizeEvent(QResizeEvent *e)
{
    QLabel::resizeEvent(e);
    // An unstretched picture needs no new pixmap, as the label centres it by itself.
    if (m_stretch && !m_pixmap.isNull())
        showPicture();
}

// ---------------------------------------------------------------- lookup list

LookupList::LookupList(QObject *parent) : QObject(parent) {}

void LookupList::setListSource(DataSource *src)
{
    if (src == m_source)
        return;
    disconnect(m_sourceConn);
    m_source = src;
    // The source may be given another dataset later, so its change signal leads to rebind() as
    // well.
    if (src)
        m_sourceConn = connect(src, &DataSource::datasetChanged, this, [this] { rebind(); });
    rebind();
}

void LookupList::setKeyField(const QString &name)
{
    m_keyField = name;
    emit changed();
}

void LookupList::setListField(const QString &name)
{
    m_listField = name;
    emit changed();
}

void LookupList::rebind()
{
    // The old dataset's connections go first; otherwise it would keep triggering refills after the
    // source has moved to another one.
    for (const auto &c : std::as_const(m_conns))
        disconnect(c);
    m_conns.clear();
    if (Dataset *ds = m_source ? m_source->dataset() : nullptr) {
        // Every kind of change is reduced to the one signal changed(), upon which the controls
        // rebuild all their rows. It is also emitted when there is no dataset, so that they empty
        // themselves.
        auto relay = [this] { emit changed(); };
        m_conns << connect(ds, &Dataset::rowsReset, this, relay) << connect(ds, &Dataset::recordChanged, this, relay)
                << connect(ds, &Dataset::rowInserted, this, relay) << connect(ds, &Dataset::rowRemoved, this, relay)
                << connect(ds, &Dataset::stateChanged, this, relay)
                << connect(ds, &Dataset::controlsEnabled, this, relay);
    }
    emit changed();
}

// Null unless there is a source with an open dataset, a field name is set and the field exists.
// The public queries rest on this check and its twin below, so they give empty results instead of
// failing while the list is only partly set up.
Field *LookupList::keyFieldObj() const
{
    Dataset *ds = m_source ? m_source->dataset() : nullptr;
    return ds && ds->active() && !m_keyField.isEmpty() ? ds->findField(m_keyField) : nullptr;
}

Field *LookupList::listFieldObj() const
{
    Dataset *ds = m_source ? m_source->dataset() : nullptr;
    return ds && ds->active() && !m_listField.isEmpty() ? ds->findField(m_listField) : nullptr;
}

bool LookupList::active() const { return keyFieldObj() && listFieldObj(); }

int LookupList::count() const { return active() ? m_source->dataset()->recordCount() : 0; }

QString LookupList::textAt(int row) const
{
    Field *f = listFieldObj();
    return f && row >= 0 && row < count() ? f->displayTextAt(row) : QString();
}

QVariant LookupList::keyAt(int row) const
{
    Field *f = keyFieldObj();
    return f && row >= 0 && row < count() ? f->valueAt(row) : QVariant();
}

int LookupList::rowOfKey(const QVariant &key) const
{
    // A null key is turned away before the search, so an empty field selects no row even if a list
    // row has a null key.
    if (!active() || !key.isValid() || key.isNull())
        return -1;
    return m_source->dataset()->findRow(m_keyField, QVariantList{key});
}

namespace {

// Keys that only move the focus on; a read-only lookup control takes no other.
bool isFocusKey(const QKeyEvent *e) { return e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab; }

// Choosing a list row as the user does: the data link goes into edit, the row is
// shown (`show`), and its key is written into the record; refused, the field's row
// shows again (`reload`).
bool chooseLookupRow(QWidget *w, FieldDataLink &link, bool readOnly, bool &loading,
                     const std::function<void()> &reload, const std::function<void()> &show)
{
    bool editing = false;
    // For a read-only control edit() is not even tried; editing stays false and the reload takes
    // back the row that the widget has already moved to.
    if (!readOnly)
        guardControl(w, [&] { editing = link.edit(); });
    if (!editing) {
        reload();
        return false;
    }
    // The row must be shown before updateRecord(), because store() takes the key from the widget's
    // current item. The flag keeps the widget's own signal from starting a second choice
    // meanwhile.
    loading = true;
    show();
    loading = false;
    link.setModified();
    if (!guardControl(w, [&link] { link.updateRecord(); })) {
        // The write failed, so the link is reset and the caller learns that the choice did not
        // hold.
        link.reset();
        return false;
    }
    return true;
}

// The list row whose key is the field's value; -1 when none.
int rowOfField(FieldDataLink &link, const LookupList &list)
{
    Field *f = link.field();
    return f ? list.rowOfKey(f->value()) : -1;
}

void storeKey(FieldDataLink &link, const QVariant &key)
{
    if (Field *f = link.field())
        f->setValue(key);
}

} // namespace

// ---------------------------------------------------------------- lookup combo

DBLookupComboBox::DBLookupComboBox(QWidget *parent, DataSource *src, const QString &field) : QComboBox(parent)
{
    setEditable(false);
    m_link.onDataChange = [this] { load(); };
    m_link.onActiveChange = [this](bool) { load(); };
    m_link.onUpdateData = [this] { store(); };
    connect(&m_list, &LookupList::changed, this, [this] { fill(); });
    // activated fires only for the user's choice, not for setCurrentIndex(), and by then the combo
    // already shows the new item; choose() confirms it or brings the old one back.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (!m_loading)
            choose(row);
    });
    bind(src, field);
}

QVariant DBLookupComboBox::keyValue() const { return currentIndex() < 0 ? QVariant() : itemData(currentIndex()); }

bool DBLookupComboBox::choose(int row)
{
    return chooseLookupRow(this, m_link, readOnly(), m_loading, [this] { load(); }, [&] { setCurrentIndex(row); });
}

void DBLookupComboBox::fill()
{
    // Adding the first item to an empty combo makes it current, so the rows are built under the
    // flag and load() then selects the field's row. Each item carries its key as data, which
    // keyValue() reads.
    m_loading = true;
    clear();
    for (int r = 0, n = m_list.count(); r < n; ++r)
        addItem(m_list.textAt(r), m_list.keyAt(r));
    m_loading = false;
    load();
}

void DBLookupComboBox::load()
{
    m_loading = true;
    // With list keys 10, 20 and 30 and a field value of 20 this selects row 1; a value without a
    // row gives -1, and the combo shows nothing.
    setCurrentIndex(rowOfField(m_link, m_list));
    m_loading = false;
}

void DBLookupComboBox::store() { storeKey(m_link, keyValue()); }

void DBLookupComboBox::keyPressEvent(QKeyEvent *e)
{
    // Arrow keys and typed letters would pick another item, so they are stopped up front when the
    // field cannot change.
    if ((readOnly() || !m_link.canModify()) && !isFocusKey(e)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBLookupComboBox::wheelEvent(QWheelEvent *e)
{
    if (readOnly() || !m_link.canModify())
        return;
    QComboBox::wheelEvent(e);
}

void DBLookupComboBox::mousePressEvent(QMouseEvent *e)
{
    if (readOnly() || !m_link.canModify()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QComboBox::mousePressEvent(e);
}

// ---------------------------------------------------------------- lookup list box

DBLookupListBox::DBLookupListBox(QWidget *parent, DataSource *src, const QString &field) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_link.onDataChange = [this] { load(); };
    m_link.onActiveChange = [this](bool) { load(); };
    m_link.onUpdateData = [this] { store(); };
    connect(&m_list, &LookupList::changed, this, [this] { fill(); });
    // Unlike the combo's activated, this signal also fires when code moves the current row, so
    // without the flag fill() and load() would write keys into the record.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_loading)
            choose(row);
    });
    bind(src, field);
}

QVariant DBLookupListBox::keyValue() const
{
    const QListWidgetItem *it = currentRow() < 0 ? nullptr : item(currentRow());
    return it ? it->data(Qt::UserRole) : QVariant();
}

bool DBLookupListBox::choose(int row)
{
    return chooseLookupRow(this, m_link, readOnly(), m_loading, [this] { load(); }, [&] { setCurrentRow(row); });
}

void DBLookupListBox::fill()
{
    m_loading = true;
    clear();
    for (int r = 0, n = m_list.count(); r < n; ++r) {
        // Passing the list as parent appends the item and hands it over to the list, whose clear()
        // deletes it at the next refill.
        auto *it = new QListWidgetItem(m_list.textAt(r), this);
        it->setData(Qt::UserRole, m_list.keyAt(r));
    }
    m_loading = false;
    load();
}

void DBLookupListBox::load()
{
    m_loading = true;
    const int row = rowOfField(m_link, m_list);
    setCurrentRow(row);
    // Having no current row does not by itself remove the highlight, so the selection is cleared
    // too.
    if (row < 0)
        clearSelection();
    m_loading = false;
}

void DBLookupListBox::store() { storeKey(m_link, keyValue()); }

void DBLookupListBox::keyPressEvent(QKeyEvent *e)
{
    if ((readOnly() || !m_link.canModify()) && !isFocusKey(e)) {
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void DBLookupListBox::mousePressEvent(QMouseEvent *e)
{
    if (readOnly() || !m_link.canModify()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    QListWidget::mousePressEvent(e);
}

void DBLookupListBox::mouseMoveEvent(QMouseEvent *e)
{
    // Dragging with the button held down moves the current row as a click does, so it is blocked
    // under the same condition.
    if (readOnly() || !m_link.canModify())
        return;
    QListWidget::mouseMoveEvent(e);
}

} // namespace velmora
