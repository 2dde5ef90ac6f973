/*
 * Builds a small progress dialog and drives it through the observer calls of a report run. The box
 * never interrupts the work itself: the stop button sets a flag, which the run reads through
 * stopRequested().
 */
#include "REPMESS.h"

#include "KQFun.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TREPmessform::TREPmessform(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("REPmessform"));
    setWindowTitle(QStringLiteral("提示"));
    // Customising the hints with only a title leaves the title bar without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("正在处理："), this);
    title->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    layout->addWidget(title);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("第"), this));
    m_page = new QLabel(this);
    m_page->setObjectName(QStringLiteral("PageLabel"));
    row->addWidget(m_page);
    row->addWidget(new QLabel(QStringLiteral("页"), this));
    row->addStretch();
    layout->addLayout(row);
    m_stopButton = new QPushButton(QStringLiteral("停止"), this);
    m_stopButton->setObjectName(QStringLiteral("StopButton"));
    layout->addWidget(m_stopButton, 0, Qt::AlignRight);
    connect(m_stopButton, &QPushButton::clicked, this, &TREPmessform::stop);
    setFixedSize(237, 120);
}

void TREPmessform::start()
{
    // One box can serve several runs, so a stop left from the last one must not end the next.
    m_stop = false;
    m_page->clear();
    // Qt applies a modality only when a window is shown, so it is set before show().
    setWindowModality(Qt::ApplicationModal);
    show();
}

void TREPmessform::finish()
{
    hide();
}

void TREPmessform::prompt(const QString &message)
{
    ShowPromptMsg(message);
}

void TREPmessform::setPage(int page)
{
    m_page->setText(QString::number(page));
}

} // namespace velmora
