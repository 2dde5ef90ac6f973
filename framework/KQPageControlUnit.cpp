#include "KQPageControlUnit.h"

#include "DataSource.h"
#include "KQFun.h"

#include <QTabBar>

namespace velmora {

TKQPageControl::TKQPageControl(QWidget *parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &TKQPageControl::onCurrentChanged);
}

void TKQPageControl::InstallChangeGuard()
{
    m_guarded = true;
    m_current = currentIndex();
    tabBar()->setCursor(Qt::PointingHandCursor);
}

bool TKQPageControl::ChangingGuard()
{
    for (const QPointer<DataSource> &ds : {DataSource1, DataSource2, DataSource3, DataSource4, DataSource5,
                                           DataSource6, DataSource7}) {
        if (ds && ds->isEditing()) {
            ShowPromptMsg(QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
            return false;
        }
    }
    if (QyMaster && QyMaster->isEmpty() && m_current == 0) {
        ShowPromptMsg(QStringLiteral("没有主档数据记录，不能改变页面"));
        return false;
    }
    bool allow = true;
    if (OnChanging)
        OnChanging(allow);
    return allow;
}

void TKQPageControl::onCurrentChanged(int index)
{
    if (m_reverting)
        return;
    if (m_guarded && m_current >= 0 && index != m_current && !ChangingGuard()) {
        // Refused: back to the page that was showing.
        m_reverting = true;
        setCurrentIndex(m_current);
        m_reverting = false;
        return;
    }
    m_current = index;
    emit pageChanged(index);
}

} // namespace velmora
