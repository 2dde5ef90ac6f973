/*
 * Holds the address and the colours for the normal, pressed and hover states, and reports hovering
 * and failed openings as signals. The mouse handlers go through DoHover() and DoErrorLoading(), so
 * a subclass can replace the reaction; an override that skips the base call also stops the signal.
 */
#pragma once
// A label that opens an address in the desktop's program for it when clicked.
#include <QColor>
#include <QLabel>

namespace velmora {

class TWebLabel : public QLabel {
    Q_OBJECT
public:
    explicit TWebLabel(QWidget *parent = nullptr);

    QString URLAdd() const { return m_url; }
    // Changes only the target; the text shown stays as it is and is set through setText().
    void setURLAdd(const QString &s) { m_url = s; }
    QColor ClickColor() const { return m_clickColor; }
    void setClickColor(const QColor &c) { m_clickColor = c; }
    QColor HoverColor() const { return m_hoverColor; }
    void setHoverColor(const QColor &c) { m_hoverColor = c; }
    bool EnableHover() const { return m_enableHover; }
    void setEnableHover(bool on);

    QColor fontColor() const;

signals:
    void OnErrorLoading(const QString &errorMessage);
    void OnHover();

protected:
    virtual void DoErrorLoading(const QString &msg) { emit OnErrorLoading(msg); }
    virtual void DoHover() { emit OnHover(); }
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void setFontColor(const QColor &c);

    QString m_url;
    QColor m_clickColor = QColor(Qt::red);
    QColor m_hoverColor;
    bool m_enableHover = false;
    // The text colour from before the last left press.
    QColor m_saved;
};

} // namespace velmora
