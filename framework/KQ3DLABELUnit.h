/*
 * Declares a label widget that draws its own caption with a relief or shadow and signals when the
 * mouse enters or leaves. The base class turns Qt's enter and leave events into signals; the
 * derived class adds the caption, its look, its size and an accelerator key that moves the focus
 * to another control.
 */
#pragma once
// A label with raised, inset or shadowed text.
#include <QColor>
#include <QPointer>
#include <QWidget>

namespace velmora {

// A painted label that reports the mouse entering and leaving it.
class TCustomExtLabel : public QWidget {
    Q_OBJECT
public:
    explicit TCustomExtLabel(QWidget *parent = nullptr);

signals:
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
};

// The light styles add one light copy of the text, the heavy ones also a dark copy on the opposite
// side. Raised puts the light copy up and left, inset down and right. dtShadow uses a single dark
// copy at the shadow indent.
enum TDrawType { dtNone, dtShadow, dtLightRaised, dtHeavyRaised, dtLightInsert, dtHeavyInsert };

class TKQ3DLabel : public TCustomExtLabel {
    Q_OBJECT
public:
    explicit TKQ3DLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &s);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void setShowAccelChar(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);
    bool Transparent() const { return m_transparent; }
    void setTransparent(bool on);
    QColor LightColor() const { return m_light; }
    void setLightColor(const QColor &c);
    QColor DarkColor() const { return m_dark; }
    void setDarkColor(const QColor &c);
    TDrawType DrawType() const { return m_drawType; }
    void setDrawType(TDrawType t);
    // -50..50; values outside are ignored.
    int ShadowIndent() const { return m_shadowIndent; }
    void setShadowIndent(int n);
    QWidget *FocusControl() const { return m_focusControl; }
    void setFocusControl(QWidget *w) { m_focusControl = w; }
    QColor Color() const { return m_color; }
    void setColor(const QColor &c);

    // The size of the text alone, as the label measures it.
    QSize textSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;

private:
    int textFlags() const;
    QString shownText() const;
    void adjustBounds();
    void updateShortcut();

    QString m_caption;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    // While this is on, the label resizes itself whenever its caption, font, wrapping or draw type
    // changes; when off, sizeHint returns the current size.
    bool m_autoSize = true;
    bool m_showAccelChar = true;
    bool m_wordWrap = false;
    bool m_transparent = false;
    QColor m_light = QColor(255, 255, 255);
    QColor m_dark = QColor(0, 0, 0);
    TDrawType m_drawType = dtLightRaised;
    int m_shadowIndent = 2;
    // Not owned. The pointer turns null when the control is deleted, and the shortcut then moves
    // no focus.
    QPointer<QWidget> m_focusControl;
    QColor m_color;
    // The id returned by grabShortcut, compared in event(); 0 means that no key is grabbed.
    int m_shortcutId = 0;
};

} // namespace velmora
