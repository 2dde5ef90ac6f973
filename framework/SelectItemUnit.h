#pragma once
// The small option dialogs (one of a few choices) and the functions around them.
#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace velmora {

// One choice of a few radio items; OK also answers Esc; no close box.
class TSelectItemForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectItemForm(QWidget *parent = nullptr);

    QGroupBox *RadioGroup = nullptr;
    QPushButton *Button_ok = nullptr;

    void setItems(const QStringList &items);
    QStringList items() const { return m_items; }
    // 0-based; -1 none.
    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton *item(int index) const;
    // The chosen item's number (1, 2, ...); 0 when closed.
    int chosen() const { return m_chosen; }

public slots:
    void Button_okClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *e) override;
    int m_chosen = 0;

private:
    QButtonGroup *m_group = nullptr;
    QStringList m_items;
    QList<QRadioButton *> m_buttons;
};

// The same with a close button, which gives 0; Esc is that close button.
class TSelectItemQueryForm : public TSelectItemForm {
    Q_OBJECT
public:
    explicit TSelectItemQueryForm(QWidget *parent = nullptr);
    QPushButton *Button_Close = nullptr;

public slots:
    void Button_CloseClick();
    void reject() override;
};

// One of `items` (1, 2, ...) with none chosen at first; 0 when closed.
int SelectOneOf(const QStringList &items, const QString &caption);
int SelectOneOfTwo(const QString &item1, const QString &item2, const QString &caption);
int SelectOneOfTwoDefault(int defaultItem, const QString &item1, const QString &item2, const QString &caption);
int SelectOneOfThree(int defaultItem, const QString &item1, const QString &item2, const QString &item3,
                     const QString &caption);
int SelectOneOfFour(const QString &item1, const QString &item2, const QString &item3, const QString &item4,
                    const QString &caption);
int SelectOneOfThreeNoDefault(const QString &item1, const QString &item2, const QString &item3,
                              const QString &caption);
int SelectOneOfFourNoDefault(const QString &item1, const QString &item2, const QString &item3,
                             const QString &item4, const QString &caption);
int SelectOneOfSixNoDefault(const QString &item1, const QString &item2, const QString &item3,
                            const QString &item4, const QString &item5, const QString &item6,
                            const QString &caption);
// "按" + caption + "排序" per caption (at most 12); on OK OrderBy := " ORDER BY " [+ Alias + "."] + field.
void SelectSortField(const QStringList &captions, const QStringList &fields, const QString &alias, QString &orderBy,
                     const QString &caption);

} // namespace velmora
