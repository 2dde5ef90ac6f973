/*
 * Declares a widget that keeps its whole look in its own fields and reports activation through a
 * single signal. The setters change the look, while the protected handlers maintain the press
 * state and the focus flag that the painting reads. The caption alignment also places a picture
 * that is neither centred nor stretched.
 */
#pragma once
// A focusable button drawn entirely by itself: a picture, a nine-way caption
// position and a colour of its own.
#include <QColor>
#include <QPixmap>
#include <QWidget>

namespace velmora {

// The order is part of the layout: the value modulo 3 is the column and the value divided by 3 the
// row, so alBottomLeft, 6, is column 0 of row 2.
enum TCaptionAlignment {
    alTopLeft, alTopCenter, alTopRight,
    alMiddleLeft, alMiddleCenter, alMiddleRight,
    alBottomLeft, alBottomCenter, alBottomRight
};
enum TButtonBevel { bbLowered, bbNone, bbRaised };
// Bit values to be combined with "|". bsStretch takes precedence over bsCenter when both are set.
enum TButtonStyle { bsAutoSize = 0x1, bsCenter = 0x2, bsStretch = 0x4, bsShowFocus = 0x8, bsShowKey = 0x10 };
using TButtonStyles = int; // a set of TButtonStyle
enum TButtonState { bsUp, bsDown, bsDisabled };

class TKQButton : public QWidget {
    Q_OBJECT
public:
    explicit TKQButton(QWidget *parent = nullptr);

    TCaptionAlignment Alignment() const { return m_alignment; }
    void setAlignment(TCaptionAlignment a);
    TButtonBevel BevelStyle() const { return m_bevelStyle; }
    void setBevelStyle(TButtonBevel b);
    int BevelSize() const { return m_bevelSize; }
    void setBevelSize(int n);
    QColor Color() const { return m_color; }
    void setColor(const QColor &c);
    QPixmap Picture() const { return m_picture; }
    void setPicture(const QPixmap &p);
    int Spacing() const { return m_spacing; }
    void setSpacing(int n);
    TButtonStyles Style() const { return m_style; }
    void setStyle(TButtonStyles s);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &s);

    TButtonState State() const { return m_state; }
    bool Focused() const { return m_focused; }

    // Each colour component raised / lowered by 64.
    static QColor lightOf(const QColor &c);
    static QColor darkOf(const QColor &c);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;

private:
    void click();
    void updateShortcut();

    TCaptionAlignment m_alignment = alMiddleCenter;
    TButtonBevel m_bevelStyle = bbRaised;
    int m_bevelSize = 2;
    // Taken from the palette's Button colour at construction; later palette changes do not alter
    // it.
    QColor m_color;
    QPixmap m_picture;
    int m_spacing = 2;
    TButtonStyles m_style = bsCenter | bsShowFocus | bsShowKey;
    QString m_caption;
    TButtonState m_state = bsUp;
    bool m_focused = false;
    // Id of the grabbed mnemonic, 0 while none is held.
    int m_shortcutId = 0;
};

} // namespace velmora
