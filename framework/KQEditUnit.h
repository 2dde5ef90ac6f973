#pragma once
// The kit's own edit controls: a focus colour while focused, a key filter chosen by
// the edit type, and the input method asked for on entry (text types keep the
// chosen input method, number and date types ask for none).
#include "ColorCodec.h"
#include "DBControls.h"

#include <QColor>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QToolButton>
#include <functional>
#include <memory>

namespace velmora {

inline QColor clAqua() { return QColor(bgrColor(0x00FFFF00)); }

enum TEditTypes { etString, etInteger, etFloat, etDate, etTime, etPhone };

// What a refused character becomes; the edits never insert it.
inline constexpr QChar kRefusedKey = QChar(15);
// The decimal separator a typed ',' or '.' turns into in an amount field.
inline constexpr QChar kDecimalSeparator = QLatin1Char('.');

// The character filter of the edit types; the number types take full-width digits,
// sign, point and comma as ASCII. `maxLength` is the edit's length limit
// (0 = none) and may be raised by the minus rule. Returns the key to insert, a
// replacement, or kRefusedKey. `filterTime` adds the digits-and-colon filter of
// etTime (the caption edits only).
QChar FilterEditKey(TEditTypes type, QChar key, const QString &text, int selStart, int selLength,
                    int &maxLength, bool filterTime = false);

// Length limit as the kit counts it (0 = unlimited) on a QLineEdit.
int editMaxLength(const QLineEdit *e);
void setEditMaxLength(QLineEdit *e, int n);

// What every own control shares: the focus colour, the colour to return to on exit,
// the switch for both, the input-method name and the select handler that TKQChild
// calls when Enter is pressed in the control (it keeps the focus when the handler
// sets its flag). Reach it from any widget with dynamic_cast<KQFocusControl *>.
class KQFocusControl {
public:
    virtual ~KQFocusControl() = default;

    QColor ColorOnFocus() const { return m_colorOnFocus; }
    void setColorOnFocus(const QColor &c) { m_colorOnFocus = c; }
    bool FocusColorChange() const { return m_focusColorChange; }
    void setFocusColorChange(bool on) { m_focusColorChange = on; }
    // The colour restored on exit (taken at an entry that finds the control out of its focus colour).
    QColor RememberedColor() const { return m_remembered; }
    void setRememberedColor(const QColor &c) { m_remembered = c; }
    QString ImeName() const { return m_imeName; }
    void setImeName(const QString &name) { m_imeName = name; }
    // The control's background ("Color").
    virtual QColor Color() const = 0;
    virtual void setColor(const QColor &c) = 0;
    // Controls with an edit type return it; others etString.
    virtual TEditTypes EditType() const { return etString; }

    std::function<void(bool &keepFocus)> OnSelect;

protected:
    void enterColor();
    void exitColor();

    QColor m_colorOnFocus = clAqua();
    QColor m_remembered;
    bool m_focusColoured = false; // the focus colour is on: a second entry keeps the colour to return to
    bool m_focusColorChange = true;
    bool m_focusColorAlways = false; // the focus colour cannot be switched off
    QString m_imeName;
};

// Shared steps of the members with an edit type.
namespace kqedit {
// Entry steps 1, 2 and 4: length limits of float and date, the input method.
void enterLimits(QLineEdit *e, TEditTypes type);
void applyInputMethod(QWidget *w, KQFocusControl *c, TEditTypes type, bool readOnly);
// Text input methods: takes over the program's chosen input method.
void takeInputMethod(QWidget *w, KQFocusControl *c, bool readOnly);
// Filters a key event for `e`; returns false when the event was eaten, otherwise
// `out` is set when the key changed (hand `out` on instead of the event).
bool filterKeyEvent(QKeyEvent *ev, QLineEdit *e, TEditTypes type, bool filterTime,
                    std::unique_ptr<QKeyEvent> &out);
// Filters the key and hands what passes (the key or its replacement) to `base`,
// the control's own key handling.
void filteredKeyPress(QKeyEvent *ev, QLineEdit *e, TEditTypes type, bool filterTime,
                      const std::function<void(QKeyEvent *)> &base);
QColor baseColor(const QWidget *w);
void setBaseColor(QWidget *w, const QColor &c);
// The colour of a combo box: its edit part's base, or the button face of a list-only one.
QColor comboColor(const QComboBox *box);
void setComboColor(QComboBox *box, const QColor &c);
} // namespace kqedit

// A control of class Base with the focus colour: on at entry, the colour it had
// back at exit. The controls add their own entry steps before calling these.
template <class Base>
class KQFocusColoured : public Base, public KQFocusControl {
public:
    explicit KQFocusColoured(QWidget *parent = nullptr) : Base(parent) { m_remembered = kqedit::baseColor(this); }
    // The bound controls: tied to `field` of `src` where given.
    KQFocusColoured(QWidget *parent, DataSource *src, const QString &field) : Base(parent, src, field)
    {
        m_remembered = kqedit::baseColor(this);
    }
    QColor Color() const override { return kqedit::baseColor(this); }
    void setColor(const QColor &c) override { kqedit::setBaseColor(this, c); }

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        enterColor();
        Base::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        exitColor();
        Base::focusOutEvent(e);
    }
};

// The same for a combo box, whose colour is its edit part's or its button face's.
template <class Base>
class KQFocusColouredCombo : public KQFocusColoured<Base> {
public:
    explicit KQFocusColouredCombo(QWidget *parent = nullptr) : KQFocusColoured<Base>(parent) {}
    KQFocusColouredCombo(QWidget *parent, DataSource *src, const QString &field)
        : KQFocusColoured<Base>(parent, src, field)
    {
    }
    QColor Color() const override { return kqedit::comboColor(this); }
    void setColor(const QColor &c) override { kqedit::setComboColor(this, c); }
};

class TKQEdit : public KQFocusColoured<QLineEdit> {
    Q_OBJECT
public:
    explicit TKQEdit(QWidget *parent = nullptr);
    TEditTypes EditType() const override { return m_editType; }
    void setEditType(TEditTypes t) { m_editType = t; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TEditTypes m_editType = etString;
};

class TKQComboBox : public KQFocusColouredCombo<QComboBox> {
    Q_OBJECT
public:
    explicit TKQComboBox(QWidget *parent = nullptr);
    TEditTypes EditType() const override { return m_editType; }
    void setEditType(TEditTypes t) { m_editType = t; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TEditTypes m_editType = etString;
};

// Masked edit (Qt input mask syntax): focus colour always on, text input method.
class TKQMEdit : public KQFocusColoured<QLineEdit> {
    Q_OBJECT
public:
    explicit TKQMEdit(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *e) override;
};

// List box: focus colour only.
class TKQListBox : public KQFocusColoured<QListWidget> {
    Q_OBJECT
public:
    explicit TKQListBox(QWidget *parent = nullptr) : KQFocusColoured(parent) {}
};

// ---------------------------------------------------------------------------
// Edits carrying a small control at their right edge (button or unit caption).

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The common part of the button edits and the caption edits: a single-line edit
// whose text never runs under the holder at its right edge, the edit type filter,
// DirectInput and ReadOnly, and the click key.
class KQEdgeEdit : public KQFocusColoured<QLineEdit> {
    Q_OBJECT
public:
    explicit KQEdgeEdit(QWidget *parent = nullptr);

    TEditTypes EditType() const override { return m_editType; }
    void setEditType(TEditTypes t) { m_editType = t; }

    // Typing is refused while ReadOnly, or while DirectInput is off.
    virtual bool ReadOnly() const { return m_readOnly; }
    virtual void setReadOnly(bool on);
    bool DirectInput() const { return m_directInput; }
    void setDirectInput(bool on);
    QKeySequence ClickKey() const { return m_clickKey; }
    void setClickKey(const QKeySequence &k) { m_clickKey = k; }
    TEditCharCase CharCase() const { return m_charCase; }
    void setCharCase(TEditCharCase c);
    QString EditMask() const { return inputMask(); }
    void setEditMask(const QString &mask) { setInputMask(mask); }

    // The width given to the holder; below 2 hides it.
    int ButtonWidth() const { return m_buttonWidth; }
    void setButtonWidth(int w);
    // Width the holder takes now (0 when hidden).
    int holderWidth() const;
    QWidget *holder() const { return m_holder; }

    // The bound variants refuse typing while their field is not being edited.
    void setTypingLocked(bool on);
    bool typingLocked() const { return m_typingLocked; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

    void layoutHolder();
    virtual bool holderHidden() const { return false; }
    virtual void widthChanged() {}
    // Entry of the input method (the button edits take it over, caption edits don't).
    virtual bool touchesInputMethod() const { return true; }
    virtual bool filtersTime() const { return false; }
    // The click key in the button edits.
    virtual bool handleClickKey(QKeyEvent *) { return false; }
    // A key that passed the filter, before the edit handles it; false eats it.
    virtual bool beforeKey(QKeyEvent *) { return true; }
    void applyReadOnly();

    QWidget *m_holder = nullptr;
    int m_buttonWidth = 21;

private:
    TEditTypes m_editType = etString;
    bool m_readOnly = false;
    bool m_directInput = true;
    bool m_typingLocked = false;
    QKeySequence m_clickKey = QKeySequence(Qt::ALT | Qt::Key_Down);
    TEditCharCase m_charCase = ecNormal;
};

// The small speed button of the button edits, with a two-pixel edge on its left.
class TEditButton : public QToolButton {
    Q_OBJECT
public:
    explicit TEditButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *e) override;
};

enum TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };

class TKQCustomComboEdit : public KQEdgeEdit {
    Q_OBJECT
public:
    explicit TKQCustomComboEdit(QWidget *parent = nullptr);

    TEditButton *button() const { return m_button; }
    QString ButtonCaption() const;
    void setButtonCaption(const QString &s);
    QString ButtonHint() const;
    void setButtonHint(const QString &s);
    bool ButtonEnabled() const { return m_buttonEnabled; }
    void setButtonEnabled(bool on);
    bool ButtonVisible() const { return m_buttonVisible; }
    void setButtonVisible(bool on);
    // Two-state glyphs hold the normal and the disabled image side by side.
    QPixmap Glyph() const { return m_glyph; }
    void setGlyph(const QPixmap &p);
    int NumGlyphs() const { return m_numGlyphs; }
    void setNumGlyphs(int n);
    TGlyphKind GlyphKind() const { return m_glyphKind; }
    void setGlyphKind(TGlyphKind k);

    // Fires OnButtonClick; the button's click and the click key call it.
    virtual void ButtonClick();

signals:
    void OnButtonClick();

protected:
    bool holderHidden() const override { return m_buttonVisible && !m_buttonEnabled; }
    void widthChanged() override { rebuildGlyph(); }
    bool handleClickKey(QKeyEvent *e) override;

private:
    void rebuildGlyph();

    TEditButton *m_button = nullptr;
    QPixmap m_glyph;
    int m_numGlyphs = 1;
    TGlyphKind m_glyphKind = gkCustom;
    bool m_buttonEnabled = true;
    bool m_buttonVisible = true;
};

// The plain (unbound) button edit.
class TKQComboEdit : public TKQCustomComboEdit {
    Q_OBJECT
public:
    explicit TKQComboEdit(QWidget *parent = nullptr) : TKQCustomComboEdit(parent) {}
};

// Ties an edge edit to a field of a data source: shows the field (its edit text
// while focused and editing, else its display text), lets typing start editing,
// refuses characters the field cannot take, and writes the text back on leaving.
// The edit accepts typing only while the link is editing.
class KQEditBinding {
public:
    KQEditBinding(KQEdgeEdit *edit, FieldDataLink &link);
    FieldDataLink &link() { return m_link; }
    const FieldDataLink &link() const { return m_link; }
    void setDataField(const QString &name);
    void load();
    // Key hooks of the edit; false eats the key.
    bool beforeKey(QKeyEvent *e);
    // Entry and exit: the edit text in, the text written back out.
    void entered();
    void leaving();

    // Whether a field takes a typed character (numbers refuse letters).
    static bool fieldAcceptsChar(const Field *f, QChar c);

private:
    void store();
    KQEdgeEdit *m_edit;
    FieldDataLink &m_link;
    bool m_loading = false;
};

// An edge edit of class Edit bound to a field, reached as every bound control is
// (DataBound): typing locked until the link edits, read-only through the link, the
// edit text in at entry and written back at exit.
template <class Edit>
class KQBoundEdgeEdit : public Edit, public DataBound {
public:
    explicit KQBoundEdgeEdit(QWidget *parent = nullptr) : Edit(parent), m_binding(this, m_link)
    {
        this->setTypingLocked(true);
    }
    void setDataField(const QString &name) override { m_binding.setDataField(name); }
    // The data link's read-only flag.
    bool ReadOnly() const override { return m_link.readOnly(); }
    void setReadOnly(bool on) override
    {
        m_link.setReadOnly(on);
        this->applyReadOnly();
    }

protected:
    bool beforeKey(QKeyEvent *e) override { return m_binding.beforeKey(e); }
    void focusInEvent(QFocusEvent *e) override
    {
        m_binding.entered(); // the edit text, before entry selects it
        Edit::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent *e) override
    {
        m_binding.leaving();
        Edit::focusOutEvent(e);
    }

private:
    KQEditBinding m_binding;
};

// The bound button edit.
class TKQDBComboEdit : public KQBoundEdgeEdit<TKQCustomComboEdit> {
    Q_OBJECT
public:
    explicit TKQDBComboEdit(QWidget *parent = nullptr) : KQBoundEdgeEdit(parent) {}
};

// The bound edit: the data-aware edit with the edit type filter and focus colour.
class TKQDBEdit : public KQFocusColoured<DBEdit> {
    Q_OBJECT
public:
    explicit TKQDBEdit(QWidget *parent = nullptr, DataSource *src = nullptr, const QString &field = QString())
        : KQFocusColoured(parent, src, field)
    {
    }
    TEditTypes EditType() const override { return m_editType; }
    void setEditType(TEditTypes t) { m_editType = t; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TEditTypes m_editType = etString;
};

// The bound combo box.
class TKQDBComboBox : public KQFocusColouredCombo<DBComboBox> {
    Q_OBJECT
public:
    explicit TKQDBComboBox(QWidget *parent = nullptr, DataSource *src = nullptr, const QString &field = QString());
    TEditTypes EditType() const override { return m_editType; }
    void setEditType(TEditTypes t) { m_editType = t; }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    TEditTypes m_editType = etString;
};

// The bound lookup combo box: focus colour, and the input method always taken over
// as for text.
class TKQDBLookupComboBox : public KQFocusColoured<DBLookupComboBox> {
    Q_OBJECT
public:
    explicit TKQDBLookupComboBox(QWidget *parent = nullptr) : KQFocusColoured(parent) {}
    void setColor(const QColor &c) override;

protected:
    void focusInEvent(QFocusEvent *e) override;
};

// The bound lookup list box: focus colour only.
class TKQDBLookupListBox : public KQFocusColoured<DBLookupListBox> {
    Q_OBJECT
public:
    explicit TKQDBLookupListBox(QWidget *parent = nullptr) : KQFocusColoured(parent) {}
};

} // namespace velmora
