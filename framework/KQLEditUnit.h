#pragma once
// Edits with a plain caption at their right edge, for the unit of an amount or
// an area ("元", "万元", "平米").
#include "KQEditUnit.h"

#include <QFont>

class QLabel;

namespace velmora {

class TKQLCustomComboEdit : public KQEdgeEdit {
    Q_OBJECT
public:
    explicit TKQLCustomComboEdit(QWidget *parent = nullptr);

    QLabel *captionLabel() const { return m_label; }
    QString ButtonCaption() const;
    void setButtonCaption(const QString &s);
    QString ButtonHint() const;
    void setButtonHint(const QString &s);
    QFont ButtonFont() const;
    void setButtonFont(const QFont &f);
    QColor ButtonColor() const;
    void setButtonColor(const QColor &c);

protected:
    // The caption edits leave the input method alone and also filter etTime.
    bool touchesInputMethod() const override { return false; }
    bool filtersTime() const override { return true; }

private:
    QLabel *m_label = nullptr;
};

// The plain (unbound) caption edit.
class TKQLComboEdit : public TKQLCustomComboEdit {
    Q_OBJECT
public:
    explicit TKQLComboEdit(QWidget *parent = nullptr) : TKQLCustomComboEdit(parent) {}
};

// The bound caption edit.
class TKQLDBComboEdit : public KQBoundEdgeEdit<TKQLCustomComboEdit> {
    Q_OBJECT
public:
    explicit TKQLDBComboEdit(QWidget *parent = nullptr) : KQBoundEdgeEdit(parent) {}
};

} // namespace velmora
