/*
 * Lays out a dialog whose body, given by the descendant through setBody, stands above a
 * right-aligned bar of two buttons. Mouse clicks, Esc and the optional function keys all end in
 * the same two click handlers: OkClick decides what OK does, while close rejects at once.
 */
#include "OkCloseDialogUnit.h"

#include "KQGlobalUnit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TOkCloseDialog::TOkCloseDialog(QWidget *owner, const QString &okCaption, const QString &closeCaption,
                               bool functionKeys)
    : TKQForm(owner)
{
    Button_Ok = new QPushButton(okCaption, this);
    Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
    Button_Close = new QPushButton(closeCaption, this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    auto *main = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addStretch();
    for (QPushButton *b : {Button_Ok, Button_Close}) {
        // In a QDialog an auto-default button takes Enter, which the helper needs for moving
        // between controls.
        b->setAutoDefault(false);
        bar->addWidget(b);
    }
    main->addStretch();
    main->addStretch();
    main->addLayout(bar);

    if (functionKeys)
        StandardButtons = {.Ok = Button_Ok, .Close = Button_Close};
    setClickHandler(Button_Ok, [this](QObject *) { OkClick(); });
    setClickHandler(Button_Close, [this](QObject *) { CloseWithResult(QDialog::Rejected); });

    KQChild = new TKQChild(this);
    KQChild->ColorOnFocus = G().FocusColor;
    KQChild->OnShow = [this] { FormShow(); };
    KQChild->OnKeyDown = [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            clickByKey(Button_Ok);
            return;
        }
        pressFunctionKey(e);
    };
    KQChild->Init();
}

// Index 1 lies between the two stretches added by the constructor, which share the spare height
// above and below the body.
void TOkCloseDialog::setBody(QLayout *body) { static_cast<QVBoxLayout *>(layout())->insertLayout(1, body); }

} // namespace velmora
