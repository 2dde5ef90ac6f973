/*
 * Builds a small fixed-size dialog with icon, product name, version and a short description,
 * centred on the primary screen. Everything happens in the constructor, and the window kind
 * registered at the end makes the dialog available by its kind. The child widgets belong to the
 * dialog, so the member pointers are valid as long as it lives.
 */
#include "AboutFormUnit.h"
#include "StandardIcons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora {

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(434, 285);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setPixmap(StandardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProductName = new QLabel(QStringLiteral("Tessaly 房产销售管理系统"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setAlignment(Qt::AlignCenter);
    // An application that sets no version shows 1.0.
    Version = new QLabel(QStringLiteral("版本 %1").arg(QCoreApplication::applicationVersion().isEmpty()
                                                          ? QStringLiteral("1.0")
                                                          : QCoreApplication::applicationVersion()),
                         this);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setAlignment(Qt::AlignCenter);
    Comments = new QLabel(QStringLiteral("项目、房产、客户、收款、代办费用、佣金和提醒的管理；"
                                         "数据保存在内置数据库或 PostgreSQL 数据库中。"),
                          this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignCenter);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *box = new QVBoxLayout(this);
    box->addWidget(ProgramIcon);
    box->addWidget(ProductName);
    box->addWidget(Version);
    box->addWidget(Comments);
    box->addStretch();
    box->addWidget(ok, 0, Qt::AlignCenter);

    // Subtracting the dialog's own centre turns the screen centre into a top-left corner: on a
    // 1920 x 1080 screen at the origin, (959,539) minus (216,142) gives (743,397). Without a
    // primary screen the position is left to the window system.
    if (QScreen *s = QApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

} // namespace velmora

#include "WindowKinds.h"
#include "WindowRegistry.h"
namespace velmora {
VELMORA_REGISTER_KIND(velmora::kinds::About, TAboutForm);
}
