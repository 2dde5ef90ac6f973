/*
 * Gives edit and combo boxes their key filter, length limits, input-method handling, focus colours
 * and a built-in button. On focus a control sets up limits or input method for its edit type
 * before the base class handles the event. A typed key is passed on, exchanged or swallowed before
 * the Qt class sees it. KQEdgeEdit reserves the right edge for a holder widget and combines three
 * separate reasons for being read-only. KQEditBinding couples such an edit with a field link,
 * which decides whether typing may begin and carries text both ways.
 */
#include "KQEditUnit.h"
#include "KQGlobalUnit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethod>
#include <QPainter>
#include <QStyle>

namespace velmora {

namespace {

// Only the ASCII digits count, whereas QChar::isDigit would accept digits of other scripts too.
bool isDigit(QChar k) { return k >= QLatin1Char('0') && k <= QLatin1Char('9'); }
bool isBackspaceOrEnter(QChar k) { return k == QLatin1Char('\b') || k == QLatin1Char('\r'); }

// Qt's default maximum length, taken here as "no limit"; the functions below show it to callers as
// 0.
constexpr int kQtNoLimit = 32767;

// The hints this unit sets; others are left as the form set them.
constexpr Qt::InputMethodHints kOwnHints = Qt::ImhFormattedNumbersOnly | Qt::ImhDate | Qt::ImhPreferNumbers
                                           | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;

} // namespace

// Judges one character before it is inserted: the result is the key itself, another character to
// insert instead, or kRefusedKey. The text is the content before the key. maxLength goes in and
// out; 0 means no limit.
QChar FilterEditKey(TEditTypes type, QChar key, const QString &text, int selStart, int selLength, int &maxLength,
                    bool filterTime)
{
    const QChar minus = QLatin1Char('-');
    // Full-width digits, sign, point and comma of an input method are typed as ASCII.
    if (type == etInteger || type == etFloat)
        key = asciiNumberChar(key);
    switch (type) {
    case etInteger: {
        // With a selection from the first character the key replaces it unfiltered.
        if (selLength != 0 && selStart == 0)
            return key;
        // A negative number needs room for the sign and ten digits, as in -2147483648, which makes
        // 11. A limit already set is kept, because only 0 is replaced.
        if ((text.contains(minus) || key == minus) && maxLength == 0)
            maxLength = 11;
        const bool inSet = isBackspaceOrEnter(key) || key == minus || isDigit(key);
        if (!inSet)
            return kRefusedKey;
        if (key == minus && text.contains(minus))
            return kRefusedKey;
        return key;
    }
    case etFloat: {
        if (selLength != 0 && selStart == 0)
            return key;
        const bool point = key == QLatin1Char(',') || key == QLatin1Char('.');
        const bool inSet = isBackspaceOrEnter(key) || key == minus || point || isDigit(key);
        if (!inSet)
            return kRefusedKey;
        if (key == minus && text.contains(minus))
            return kRefusedKey;
        // Comma and point both become the one decimal separator. After a first comma the text
        // contains a separator, so a second comma or a point is refused.
        if (point) {
            if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('.')))
                return kDecimalSeparator;
            return kRefusedKey;
        }
        return key;
    }
    case etDate:
        // Only the character set is checked here, not whether the text forms a date.
        if (isBackspaceOrEnter(key) || key == minus || key == QLatin1Char('/') || isDigit(key))
            return key;
        return kRefusedKey;
    case etTime:
        // Without filterTime a time edit takes any key.
        if (!filterTime)
            return key;
        if (isBackspaceOrEnter(key) || isDigit(key) || key == QLatin1Char(':'))
            return key;
        return kRefusedKey;
    case etString:
    case etPhone:
        break;
    }
    return key;
}

// The counterpart of setEditMaxLength: Qt's 32767 reads as 0, so callers can test for "no limit"
// simply.
int editMaxLength(const QLineEdit *e) { return e->maxLength() >= kQtNoLimit ? 0 : e->maxLength(); }

// Zero or a negative number removes the limit. An unchanged limit returns early, so the caret is
// not disturbed for nothing.
void setEditMaxLength(QLineEdit *e, int n)
{
    const int want = n <= 0 ? kQtNoLimit : n;
    if (e->maxLength() == want)
        return;
    // A new limit resets the caret to the end: keep the caret and selection.
    const int cursor = e->cursorPosition();
    const int selStart = e->selectionStart();
    const int selLength = e->selectionLength();
    e->setMaxLength(want);
    if (selStart >= 0 && selStart + selLength <= e->text().size()) {
        const bool caretAtStart = cursor == selStart;
        // setSelection leaves the caret at the far end of the range, so a caret at the start needs
        // a negative length. With start 2, length 3 and the caret at 2, the call is
        // setSelection(5, -3).
        e->setSelection(caretAtStart ? selStart + selLength : selStart, caretAtStart ? -selLength : selLength);
    } else {
        // Reached without a selection, whose start is -1, or when the shorter text no longer holds
        // it. The caret is then kept within the text.
        e->setCursorPosition(qMin(cursor, int(e->text().size())));
    }
}

void KQFocusControl::enterColor()
{
    if (!m_focusColorChange && !m_focusColorAlways)
        return;
    // An entry without an exit in between (the window shown or activated again) must not
    // take the focus colour as the colour to return to.
    if (!m_focusColoured)
        m_remembered = Color();
    m_focusColoured = true;
    setColor(m_colorOnFocus);
}

void KQFocusControl::exitColor()
{
    // Asks whether the focus colour was put on, not whether it is switched on, so a control
    // coloured before the switch was turned off still gets its old colour back.
    if (!m_focusColoured)
        return;
    m_focusColoured = false;
    setColor(m_remembered);
}

namespace kqedit {

void enterLimits(QLineEdit *e, TEditTypes type)
{
    // A combo box that is not editable has no line edit and passes null.
    if (!e)
        return;
    // A float gets 16 characters only where no limit was set, while a date is always held to 10,
    // the length of yyyy-mm-dd.
    if (type == etFloat && editMaxLength(e) == 0)
        setEditMaxLength(e, 16);
    if (type == etDate)
        setEditMaxLength(e, 10);
}

void takeInputMethod(QWidget *w, KQFocusControl *c, bool readOnly)
{
    // Drops hints left by an earlier number or date type and keeps the form's own. A read-only
    // control gets no input method.
    w->setInputMethodHints(w->inputMethodHints() & ~kOwnHints);
    w->setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    // The program's chosen input method stands for the one active at this moment.
    if (!G().ImeName.isEmpty())
        c->setImeName(G().ImeName);
}

void applyInputMethod(QWidget *w, KQFocusControl *c, TEditTypes type, bool readOnly)
{
    Qt::InputMethodHints hints = w->inputMethodHints() & ~kOwnHints;
    switch (type) {
    case etInteger:
    case etFloat:
        hints |= Qt::ImhFormattedNumbersOnly | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;
        break;
    case etDate:
        hints |= Qt::ImhDate | Qt::ImhPreferNumbers | Qt::ImhLatinOnly | Qt::ImhNoPredictiveText;
        break;
    default:
        takeInputMethod(w, c, readOnly);
        // The input method asks the widget with the focus for its settings, so a change made while
        // focused has to be announced.
        if (w->hasFocus())
            QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
        return;
    }
    // Numbers and dates ask for no input method.
    w->setInputMethodHints(hints);
    w->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Clears the name that takeInputMethod may have stored, in case the control held text before.
    c->setImeName(QString());
    if (w->hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

// False means the key was swallowed and nothing more is to be done. True with an empty `out`
// passes on the original event; true with `out` set means that event goes on in its place.
bool filterKeyEvent(QKeyEvent *ev, QLineEdit *e, TEditTypes type, bool filterTime, std::unique_ptr<QKeyEvent> &out)
{
    const QString t = ev->text();
    // Arrow and function keys carry no text and pass untouched, as does text of more than one
    // character.
    if (!e || t.size() != 1)
        return true;
    // Shortcuts (copy, paste, menu keys) are commands, not typed characters.
    if (ev->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    const QChar k = t.at(0);
    // Esc, Tab and Delete are no characters of the text; the form handles them.
    if ((k.unicode() < 0x20 && !isBackspaceOrEnter(k)) || k.unicode() == 0x7F)
        return true;
    int maxLength = editMaxLength(e);
    const int selLength = e->selectionLength();
    // Without a selection Qt reports its start as -1, so the caret position stands in.
    const int selStart = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const QChar r = FilterEditKey(type, k, e->text(), selStart, selLength, maxLength, filterTime);
    // The filter may have set a limit for a negative integer; it is applied before the key goes
    // into the text.
    if (maxLength != editMaxLength(e))
        setEditMaxLength(e, maxLength);
    if (r == kRefusedKey) {
        // Accepted although refused: an ignored key event would travel on to the parent widget.
        ev->accept();
        return false;
    }
    if (r != k) {
        // A key turned into a point also gets the point's key code. Other exchanged characters,
        // such as a full-width digit, keep the code and change only the text.
        const int key = r == QLatin1Char('.') ? Qt::Key_Period : ev->key();
        out = std::make_unique<QKeyEvent>(ev->type(), key, ev->modifiers(), QString(r), ev->isAutoRepeat(), ev->count());
    }
    return true;
}

QColor baseColor(const QWidget *w) { return w->palette().color(QPalette::Base); }

void setBaseColor(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

QColor comboColor(const QComboBox *box)
{
    // A box without an edit part shows its face in the button colour, so that is the colour to
    // read; setComboColor writes by the same rule.
    return box->palette().color(box->isEditable() ? QPalette::Base : QPalette::Button);
}

void setComboColor(QComboBox *box, const QColor &c)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, c);
    if (!box->isEditable())
        p.setColor(QPalette::Button, c);
    box->setPalette(p);
    // The inner line edit is coloured separately, so that the typing area matches the box.
    if (box->lineEdit())
        setBaseColor(box->lineEdit(), c);
}

void filteredKeyPress(QKeyEvent *ev, QLineEdit *e, TEditTypes type, bool filterTime,
                      const std::function<void(QKeyEvent *)> &base)
{
    std::unique_ptr<QKeyEvent> out;
    if (!filterKeyEvent(ev, e, type, filterTime, out))
        return;
    if (out) {
        base(out.get());
        // Qt looks at the original event to decide whether the key travels on, so the answer given
        // for the replacement is copied back.
        ev->setAccepted(out->isAccepted());
    } else {
        base(ev);
    }
}

} // namespace kqedit

// ---------------------------------------------------------------------------

TKQEdit::TKQEdit(QWidget *parent) : KQFocusColoured(parent) {}

void TKQEdit::focusInEvent(QFocusEvent *e)
{
    kqedit::enterLimits(this, m_editType);
    kqedit::applyInputMethod(this, this, m_editType, isReadOnly());
    KQFocusColoured::focusInEvent(e);
}

void TKQEdit::keyPressEvent(QKeyEvent *e)
{
    // Names the base's handler explicitly; a virtual call would come back here without end. Time
    // keys are not filtered in this class.
    kqedit::filteredKeyPress(e, this, m_editType, false, [this](QKeyEvent *k) { QLineEdit::keyPressEvent(k); });
}

// ---------------------------------------------------------------------------

TKQComboBox::TKQComboBox(QWidget *parent) : KQFocusColouredCombo(parent)
{
    // Creates the line edit on which the limits and the key filter work.
    setEditable(true);
    m_remembered = Color();
}

void TKQComboBox::focusInEvent(QFocusEvent *e)
{
    kqedit::enterLimits(lineEdit(), m_editType);
    kqedit::applyInputMethod(this, this, m_editType, !isEditable());
    KQFocusColouredCombo::focusInEvent(e);
}

void TKQComboBox::keyPressEvent(QKeyEvent *e)
{
    if (lineEdit())
        kqedit::filteredKeyPress(e, lineEdit(), m_editType, false, [this](QKeyEvent *k) { QComboBox::keyPressEvent(k); });
    else
        QComboBox::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

TKQMEdit::TKQMEdit(QWidget *parent) : KQFocusColoured(parent)
{
    // The masked edit's focus colour cannot be switched off.
    m_focusColorAlways = true;
}

void TKQMEdit::focusInEvent(QFocusEvent *e)
{
    // Only the input method is set up here: no length limit for an edit type is applied.
    kqedit::takeInputMethod(this, this, isReadOnly());
    KQFocusColoured::focusInEvent(e);
}

// ---------------------------------------------------------------------------

KQEdgeEdit::KQEdgeEdit(QWidget *parent) : KQFocusColoured(parent)
{
    m_holder = new QWidget(this);
    m_holder->setObjectName(QStringLiteral("holder"));
    m_holder->resize(21, 17);
    m_holder->setCursor(Qt::ArrowCursor);
    resize(121, 21);
    setMinimumHeight(fontMetrics().height() + 4 + 1);
}

void KQEdgeEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    applyReadOnly();
}

void KQEdgeEdit::setDirectInput(bool on)
{
    m_directInput = on;
    applyReadOnly();
}

void KQEdgeEdit::setTypingLocked(bool on)
{
    m_typingLocked = on;
    applyReadOnly();
}

void KQEdgeEdit::applyReadOnly()
{
    // Any one of the three reasons is enough, so lifting one cannot unlock an edit that another
    // still holds. The call must name QLineEdit, since the class's own setReadOnly would call this
    // function again.
    QLineEdit::setReadOnly(ReadOnly() || !m_directInput || m_typingLocked);
    // The line edit turns its input method back on when made writable.
    if (touchesInputMethod() && (m_editType == etInteger || m_editType == etFloat || m_editType == etDate))
        setAttribute(Qt::WA_InputMethodEnabled, false);
}

// Converts the present text at once. Later letters are converted in keyPressEvent as they are
// typed; text set by the program afterwards is not changed here.
void KQEdgeEdit::setCharCase(TEditCharCase c)
{
    m_charCase = c;
    if (c == ecUpperCase)
        setText(text().toUpper());
    else if (c == ecLowerCase)
        setText(text().toLower());
}

void KQEdgeEdit::setButtonWidth(int w)
{
    if (w == m_buttonWidth)
        return;
    m_buttonWidth = w;
    // The hook runs only for a width that can show a holder: at least 2 and narrower than the
    // edit.
    if (w >= 2 && w < width())
        widthChanged();
    layoutHolder();
}

int KQEdgeEdit::holderWidth() const
{
    if (m_buttonWidth < 2 || holderHidden())
        return 0;
    // Leaves at least four pixels of the edit free. An edit 121 wide with a button width of 200
    // gives 117; an edit 3 wide gives 0, which hides the holder.
    return qMin(m_buttonWidth, qMax(0, width() - 4));
}

void KQEdgeEdit::layoutHolder()
{
    const int w = holderWidth();
    if (w == 0) {
        m_holder->hide();
    } else {
        // A frame takes two pixels on each side. An edit of 121 x 21 with a holder width of 21
        // places it at x 98, y 2, sized 21 x 17; without a frame it fills the full height at the
        // edge.
        if (hasFrame())
            m_holder->setGeometry(width() - 2 - w, 2, w, height() - 4);
        else
            m_holder->setGeometry(width() - w, 0, w, height());
        m_holder->show();
    }
    // The text never runs under the holder.
    setTextMargins(0, 0, w == 0 ? 0 : w + 2, 0);
}

void KQEdgeEdit::resizeEvent(QResizeEvent *e)
{
    QLineEdit::resizeEvent(e);
    layoutHolder();
}

void KQEdgeEdit::changeEvent(QEvent *e)
{
    QLineEdit::changeEvent(e);
    // A new font changes the height the text needs, so the minimum set in the constructor is
    // worked out again.
    if (e->type() == QEvent::FontChange) {
        setMinimumHeight(fontMetrics().height() + 4 + 1);
        layoutHolder();
    }
}

void KQEdgeEdit::focusInEvent(QFocusEvent *e)
{
    kqedit::enterLimits(this, m_editType);
    if (touchesInputMethod())
        kqedit::applyInputMethod(this, this, m_editType, isReadOnly());
    KQFocusColoured::focusInEvent(e);
    layoutHolder();
    // Automatic selection on entry (never on a mouse click) only with direct input.
    if (e->reason() != Qt::MouseFocusReason && !(QApplication::mouseButtons() & Qt::LeftButton)) {
        // After a popup closes or the window is activated again, a direct-input edit keeps its
        // selection. An edit without direct input never keeps one here, as there is nothing to
        // type over.
        if (m_directInput && e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
            selectAll();
        else if (!m_directInput)
            deselect();
    }
}

void KQEdgeEdit::keyPressEvent(QKeyEvent *e)
{
    // Asked before the filter, which would otherwise see the shortcut of the button as typed text.
    if (handleClickKey(e))
        return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
        // Passed on to the form as a dialog key (default and cancel buttons); Esc keeps the typed text.
        QLineEdit::keyPressEvent(e);
        // The line edit may have accepted the key; ignoring it afterwards is what lets it reach
        // the form.
        e->ignore();
        return;
    }
    std::unique_ptr<QKeyEvent> out;
    if (!kqedit::filterKeyEvent(e, this, m_editType, filtersTime(), out))
        return;
    // From here on, work with the event that survived the filter, so that the case change and
    // beforeKey see the exchanged character.
    QKeyEvent *use = out ? out.get() : e;
    if (m_charCase != ecNormal && use->text().size() == 1 && use->text().at(0).isLetter()) {
        const QString t = m_charCase == ecUpperCase ? use->text().toUpper() : use->text().toLower();
        // The new event is complete before `out` drops the old one, which `use` may still point
        // to; `use` is then moved to the new event.
        out = std::make_unique<QKeyEvent>(use->type(), use->key(), use->modifiers(), t, use->isAutoRepeat(), use->count());
        use = out.get();
    }
    // The last veto, used by bound edits. The key is accepted so that a refused one does not reach
    // the parent.
    if (!beforeKey(use)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(use);
    if (use != e)
        e->setAccepted(use->isAccepted());
}

// ---------------------------------------------------------------------------

TEditButton::TEditButton(QWidget *parent) : QToolButton(parent)
{
    // Without focus of its own, the button leaves focus and caret in the edit when it is clicked.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void TEditButton::paintEvent(QPaintEvent *e)
{
    QToolButton::paintEvent(e);
    // A two-pixel edge on the left, separating the button from the text.
    QPainter p(this);
    p.setPen(palette().color(QPalette::Button));
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(1, 1, 1, height() - 2);
}

// ---------------------------------------------------------------------------

TKQCustomComboEdit::TKQCustomComboEdit(QWidget *parent) : KQEdgeEdit(parent)
{
    m_button = new TEditButton(m_holder);
    m_button->setObjectName(QStringLiteral("EditButton"));
    auto *l = new QHBoxLayout(m_holder);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_button);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Mouse clicks and the ClickKey shortcut both end in ButtonClick, so what the button does is
    // changed in one place.
    connect(m_button, &QToolButton::clicked, this, [this] { ButtonClick(); });
    layoutHolder();
}

QString TKQCustomComboEdit::ButtonCaption() const { return m_button->text(); }

void TKQCustomComboEdit::setButtonCaption(const QString &s)
{
    m_button->setText(s);
    // A caption needs room for text beside the icon; an empty one returns the button to icon only.
    m_button->setToolButtonStyle(s.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

QString TKQCustomComboEdit::ButtonHint() const { return m_button->toolTip(); }
void TKQCustomComboEdit::setButtonHint(const QString &s) { m_button->setToolTip(s); }

void TKQCustomComboEdit::setButtonEnabled(bool on)
{
    m_buttonEnabled = on;
    m_button->setEnabled(on);
    layoutHolder();
}

void TKQCustomComboEdit::setButtonVisible(bool on)
{
    m_buttonVisible = on;
    layoutHolder();
}

void TKQCustomComboEdit::setGlyph(const QPixmap &p)
{
    m_glyph = p;
    // A given picture also selects the custom kind; otherwise rebuildGlyph would go on drawing the
    // previous kind.
    m_glyphKind = gkCustom;
    rebuildGlyph();
}

void TKQCustomComboEdit::setNumGlyphs(int n)
{
    m_numGlyphs = qBound(1, n, 4);
    rebuildGlyph();
}

void TKQCustomComboEdit::setGlyphKind(TGlyphKind k)
{
    m_glyphKind = k;
    // A drop-down button takes the width of the style's scroll bar. The other kinds keep the width
    // already set.
    if (k == gkDropDown)
        setButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    rebuildGlyph();
}

void TKQCustomComboEdit::rebuildGlyph()
{
    QIcon icon;
    switch (m_glyphKind) {
    case gkCustom:
        if (!m_glyph.isNull()) {
            if (m_numGlyphs > 1) {
                // The picture is a strip of equal parts. A 32 x 16 strip with two glyphs gives w =
                // 16: the left half is the normal icon, the right half the disabled one. With
                // three or four, the further parts are not used.
                const int w = m_glyph.width() / m_numGlyphs;
                icon.addPixmap(m_glyph.copy(0, 0, w, m_glyph.height()), QIcon::Normal);
                icon.addPixmap(m_glyph.copy(w, 0, w, m_glyph.height()), QIcon::Disabled);
                m_button->setIconSize(QSize(w, m_glyph.height()));
            } else {
                icon.addPixmap(m_glyph);
                m_button->setIconSize(m_glyph.size());
            }
        }
        break;
    case gkDropDown: {
        // The combo box's arrow.
        QPixmap pm(7, 4);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::ButtonText));
        const QPoint tri[3] = {QPoint(0, 0), QPoint(7, 0), QPoint(3, 4)};
        p.drawPolygon(tri, 3);
        // The painter must let go of the pixmap before it is handed to the icon.
        p.end();
        icon.addPixmap(pm);
        m_button->setIconSize(pm.size());
        break;
    }
    case gkEllipsis: {
        // Three 2 x 2 dots.
        QPixmap pm(10, 2);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        // The dots start at x 0, 4 and 8; the last ends at 10, the width of the pixmap.
        for (int i = 0; i < 3; ++i)
            p.fillRect(i * 4, 0, 2, 2, palette().color(QPalette::ButtonText));
        p.end();
        icon.addPixmap(pm);
        m_button->setIconSize(pm.size());
        break;
    }
    case gkDefault:
        break; // no class of the system has a default glyph
    }
    // With the default kind, or no custom picture, the icon is still empty here, and setting it
    // clears what the button showed before.
    m_button->setIcon(icon);
}

void TKQCustomComboEdit::ButtonClick() { emit OnButtonClick(); }

bool TKQCustomComboEdit::handleClickKey(QKeyEvent *e)
{
    if (e->key() == 0 || e->key() == Qt::Key_unknown)
        return false;
    // The keypad flag is removed, so a keypad key matches a shortcut defined without it.
    const QKeySequence pressed(QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())));
    // No shortcut is set, another key was pressed, or the holder is not shown: the key then goes
    // on as ordinary input.
    if (ClickKey().isEmpty() || pressed != ClickKey() || holderWidth() == 0)
        return false;
    ButtonClick();
    e->accept();
    return true;
}

} // namespace velmora

// ---------------------------------------------------------------------------
// Bound variants.

namespace velmora {

// Hooks the edit to the link: data or active changes load the text, a request for data stores it,
// and the editing state locks or frees typing. The callbacks hold `this`, so the binding must live
// as long as the link can call them.
KQEditBinding::KQEditBinding(KQEdgeEdit *edit, FieldDataLink &link) : m_edit(edit), m_link(link)
{
    m_link.onDataChange = [this] { load(); };
    m_link.onActiveChange = [this](bool) { load(); };
    m_link.onUpdateData = [this] { store(); };
    // Typing only while the link is editing.
    m_link.onEditingChange = [this](bool editing) { m_edit->setTypingLocked(!editing); };
    // textEdited comes from the user's input and not from setText; the loading flag additionally
    // keeps load() from marking the record as changed.
    QObject::connect(edit, &QLineEdit::textEdited, &m_link, [this] {
        if (!m_loading)
            m_link.setModified();
    });
}

// Without a field any character passes. An "e", as in 2e3, is accepted for a Float and refused for
// a Decimal; only the character is judged, not its place in the text.
bool KQEditBinding::fieldAcceptsChar(const Field *f, QChar c)
{
    if (!f)
        return true;
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
    switch (f->dataType()) {
    case FieldType::Integer:
        return digit || sign;
    case FieldType::Decimal:
        return digit || sign || c == kDecimalSeparator;
    case FieldType::Float:
        return digit || sign || c == kDecimalSeparator || c == QLatin1Char('e') || c == QLatin1Char('E');
    default:
        return true;
    }
}

// The old limit is cleared before the name changes, because field() would afterwards give the new
// field. With an old size of 20, a limit of 20 is removed, but a limit of 12 is taken as the
// form's own and kept.
void KQEditBinding::setDataField(const QString &name)
{
    // A length taken from the previous text field goes with it.
    if (Field *f = m_link.field())
        if (f->dataType() == FieldType::String && f->size() > 0 && editMaxLength(m_edit) == f->size())
            setEditMaxLength(m_edit, 0);
    m_link.setFieldName(name);
}

void KQEditBinding::load()
{
    m_loading = true;
    Field *f = m_link.field();
    if (!m_edit->inputMask().isEmpty())
        m_edit->setInputMask(QString()); // fields carry no mask of their own
    if (!f) {
        m_edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (!m_edit->text().isEmpty())
            m_edit->setText(QString());
    } else {
        m_edit->setAlignment((f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // The field's size becomes the limit only where none is set, so a limit chosen by the form
        // stands.
        if (f->dataType() == FieldType::String && f->size() > 0 && editMaxLength(m_edit) == 0)
            setEditMaxLength(m_edit, f->size());
        // The plain text is shown only while the user is in the control and editing; otherwise the
        // formatted display text appears.
        const QString t = (m_edit->hasFocus() && m_link.editing()) ? f->text() : f->displayText();
        // Equal text is not set again, since setText would move the caret to the end.
        if (t != m_edit->text())
            m_edit->setText(t);
    }
    m_loading = false;
}

// The way back: the link calls this when it wants the typed text, and an edit without a field
// stores nothing.
void KQEditBinding::store()
{
    if (Field *f = m_link.field())
        f->setText(m_edit->text());
}

// Lets a key through only if the field can take it and the link is, or can be put, into editing.
// Keys that change no text, such as arrows, pass without starting an edit.
bool KQEditBinding::beforeKey(QKeyEvent *e)
{
    Field *f = m_link.field();
    if (!f)
        return true;
    const QString t = e->text();
    const bool printable = t.size() == 1 && t.at(0).isPrint()
                           && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && !fieldAcceptsChar(f, t.at(0))) {
        QApplication::beep();
        return false;
    }
    // Besides printable characters, these keys alter the text: Backspace, Delete, paste, cut, and
    // Shift+Insert as the older paste key.
    const bool changesText = printable || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete
                             || e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut)
                             || (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ShiftModifier);
    if (!changesText)
        return true;
    if (!m_edit->DirectInput())
        return false;
    // Starts as false, so if edit() fails inside the guard the key is swallowed and the text stays
    // as it was.
    bool editing = false;
    guardControl(m_edit, [&] { editing = m_link.edit(); });
    return editing;
}

void KQEditBinding::entered() { load(); }

void KQEditBinding::leaving()
{
    if (!m_link.modified()) {
        // Nothing was typed, so the text is loaded again, which brings back the display format.
        load();
        return;
    }
    // When the field refuses the text, it stays in the edit fully selected, ready to be typed
    // over.
    if (!guardControl(m_edit, [this] { m_link.updateRecord(); }))
        m_edit->selectAll();
}

// ---------------------------------------------------------------------------

void TKQDBEdit::focusInEvent(QFocusEvent *e)
{
    kqedit::enterLimits(this, m_editType);
    kqedit::applyInputMethod(this, this, m_editType, isReadOnly());
    KQFocusColoured::focusInEvent(e);
}

void TKQDBEdit::keyPressEvent(QKeyEvent *e)
{
    // The filter for the edit type comes first; what it lets through then meets the data edit's
    // own key handling.
    kqedit::filteredKeyPress(e, this, m_editType, false, [this](QKeyEvent *k) { DBEdit::keyPressEvent(k); });
}

// ---------------------------------------------------------------------------

TKQDBComboBox::TKQDBComboBox(QWidget *parent, DataSource *src, const QString &field)
    : KQFocusColouredCombo(parent, src, field)
{
    m_remembered = Color();
}

void TKQDBComboBox::focusInEvent(QFocusEvent *e)
{
    kqedit::enterLimits(lineEdit(), m_editType);
    // Counts as read-only for the input method when there is no edit part to type in or when the
    // data is locked.
    kqedit::applyInputMethod(this, this, m_editType, !isEditable() || readOnly());
    KQFocusColouredCombo::focusInEvent(e);
}

void TKQDBComboBox::keyPressEvent(QKeyEvent *e)
{
    // Without a line edit there is no text to filter, so keys go straight to the base, where they
    // can still move through the list.
    if (lineEdit())
        kqedit::filteredKeyPress(e, lineEdit(), m_editType, false, [this](QKeyEvent *k) { DBComboBox::keyPressEvent(k); });
    else
        DBComboBox::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

void TKQDBLookupComboBox::setColor(const QColor &c)
{
    // The drop-down without an edit part paints its face in the button colour.
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Button, c);
    setPalette(p);
}

void TKQDBLookupComboBox::focusInEvent(QFocusEvent *e)
{
    // A field that cannot be modified counts as read-only too, so no input method is offered for
    // it.
    kqedit::takeInputMethod(this, this, readOnly() || !dataLink()->canModify());
    KQFocusColoured::focusInEvent(e);
}

} // namespace velmora
