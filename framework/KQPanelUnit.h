#pragma once
// A panel with a drop shadow, a one-pixel bevel and an embossed caption.
#include <QColor>
#include <QWidget>

namespace velmora {

enum TBorderLine { blNone, blRaised, blLowered };
enum TTextStyle { txNone, txLowered, txRaised };

class TKQPanel : public QWidget {
    Q_OBJECT
public:
    explicit TKQPanel(QWidget *parent = nullptr);

    TBorderLine BorderLine() const { return m_borderLine; }
    void setBorderLine(TBorderLine v);
    QColor Color_High() const { return m_high; }
    void setColor_High(const QColor &c);
    QColor Color_Low() const { return m_low; }
    void setColor_Low(const QColor &c);
    QColor FaceColor() const { return m_face; }
    void setFaceColor(const QColor &c);
    QColor ShadowColor() const { return m_shadow; }
    void setShadowColor(const QColor &c);
    // Kept within 0..10.
    int ShadowWidth() const { return m_shadowWidth; }
    void setShadowWidth(int w);
    TTextStyle TextStyle() const { return m_textStyle; }
    void setTextStyle(TTextStyle s);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment a);
    QString Caption() const { return m_caption; }
    void setCaption(const QString &s);
    QColor Color() const { return m_color; }
    void setColor(const QColor &c);

    // The face: the client area less the shadow on the right and bottom.
    QRect faceRect() const;
    QSize sizeHint() const override { return QSize(185, 41); }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void updateMargins();

    TBorderLine m_borderLine = blRaised;
    QColor m_high;
    QColor m_low;
    QColor m_face;
    QColor m_shadow;
    int m_shadowWidth = 2;
    TTextStyle m_textStyle = txRaised;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    QString m_caption;
    QColor m_color;
};

} // namespace velmora
