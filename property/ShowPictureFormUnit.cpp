/*
 * Reads a stored picture through a query, decodes it by its file type and shows it in a window
 * where it can be dragged. ShowPictureWindow drives the sequence: set the type, open the query,
 * refuse an empty blob, decode, then run the window. Decoding fills m_picture and the label's
 * pixmap; showing and resizing then only compute where the label stands. SelectEmployeeNameQuoted
 * is separate from the viewer and takes a name from the employee picker.
 */
#include "ShowPictureFormUnit.h"

#include "DbError.h"
#include "Field.h"
#include "JpegImage.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "Prompt.h"
#include "KQQueryUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "SqlQuery.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>

namespace velmora {

namespace {

const QString kFailed = QStringLiteral("图片取出过程发生错误");

} // namespace

// In a panel of 1024 by 720, 690 pixels of height are usable. A 2000 by 1000 picture becomes 1024
// by 512 and stands at left 0, top 89. A 2000 by 2000 picture would be 1024 by 1024 at full width,
// still too tall, so it becomes 690 by 690 at left 167, top 0.
QRect FitPictureRect(const QSize &picture, const QSize &panel)
{
    const int W = panel.width();
    const int H = panel.height();
    const int w = picture.width();
    const int h = picture.height();
    QSize size = picture;
    if (w > 0 && h > 0 && (w > W || h > H - 30)) {
        bool haveCandidate = false;
        if (w > W) {
            size = QSize(W, qRound(double(W) / w * h));
            haveCandidate = true;
        }
        // The width is worked out again from the natural size, not from the candidate above, so
        // the rounding of the first scaling is not carried over.
        if (h > H - 30 && (!haveCandidate || size.height() > H - 30))
            size = QSize(qRound(double(H - 30) / h * w), H - 30);
    }
    // When no space is left over, the offset is 0 instead of a negative number.
    const int left = W - size.width() > 0 ? qRound((W - size.width()) / 2.0) : 0;
    const int top = H - size.height() > 30 ? qRound((H - 30 - size.height()) / 2.0) : 0;
    return QRect(QPoint(left, top), size);
}

TShowPictureForm::TShowPictureForm(QWidget *owner) : TKQForm(owner)
{
    setObjectName(QStringLiteral("ShowPictureForm"));
    setWindowTitle(QStringLiteral("图片浏览"));
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint);
    EscCloses = true;
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(pal);
    lay->addWidget(Panel1);
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The label stretches its pixmap to its own geometry, so fitting only sets a rectangle and the
    // pixmap keeps its full resolution.
    Image1->setScaledContents(true);
    // The picture takes the mouse itself: a press inside it starts the drag.
    Image1->installEventFilter(this);
    Image1->setCursor(Qt::PointingHandCursor);
    Query = new SqlQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    resize(1024, 720);
}

TShowPictureForm::~TShowPictureForm() { Query->close(); }

bool TShowPictureForm::DecodePicture()
{
    // Emptied first, so that a missing field, an unknown type or a thrown error leaves no earlier
    // picture; FitPicture hides the label for a null image.
    m_picture = QImage();
    Field *blob = Query->active() ? Query->findField(QStringLiteral("PICTURE_SAVE_NAME")) : nullptr;
    if (!blob)
        return false;
    const QByteArray bytes = blob->value().toByteArray();
    const QString type = PictureType.toUpper();
    if (type == QLatin1String(".BMP")) {
        QImage image;
        if (!image.loadFromData(bytes, "BMP"))
            throw PictureError(QStringLiteral("BMP"));
        // The product is taken in 64 bits: 50000 by 50000 is 2.5 billion pixels, more than a
        // 32-bit int holds.
        if (qint64(image.width()) * image.height() > kMaxPicturePixels)
            throw PictureError(QStringLiteral("BMP"));
        m_picture = image;
    } else if (type == QLatin1String(".JPG") || type == QLatin1String(".JPEG")) {
        m_picture = DecodeJpeg(bytes);
    } else {
        return false;
    }
    Image1->setPixmap(QPixmap::fromImage(m_picture));
    return true;
}

void TShowPictureForm::FitPicture()
{
    if (m_picture.isNull()) {
        Image1->hide();
        return;
    }
    Image1->setGeometry(FitPictureRect(m_picture.size(), Panel1->size()));
    Image1->show();
}

void TShowPictureForm::showEvent(QShowEvent *e)
{
    TKQForm::showEvent(e);
    raise();
    FitPicture();
}

void TShowPictureForm::resizeEvent(QResizeEvent *e)
{
    TKQForm::resizeEvent(e);
    // Refitting during a drag would pull the picture away from the pointer. A resize after the
    // drag places it by the fit again, dropping the dragged position.
    if (!m_dragging)
        FitPicture();
}

bool TShowPictureForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched != Image1)
        return TKQForm::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() != Qt::LeftButton)
            break;
        m_dragging = true;
        // Screen coordinates are used because the label moves under the pointer, which would shift
        // positions measured inside it.
        m_pressPoint = m->globalPosition().toPoint();
        m_startPos = Image1->pos();
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging) {
            const QPoint d = static_cast<QMouseEvent *>(e)->globalPosition().toPoint() - m_pressPoint;
            // Each move starts from the position at the press, so errors do not add up: label at
            // (100, 50), pressed at (500, 300), pointer now at (520, 290) gives (120, 40).
            Image1->move(m_startPos + d);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging) {
            m_dragging = false;
            return true;
        }
        break;
    default:
        break;
    }
    return TKQForm::eventFilter(watched, e);
}

void ShowPictureWindow(const QString &caption, const QString &fileName, const QString &sql, const QVariantList &params)
{
    TShowPictureForm viewer;
    viewer.setWindowTitle(caption);
    const QString name = QFileInfo(fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Keeps the dot and takes the last extension, as DecodePicture compares them: "plan.old.jpg"
    // gives ".JPG". A name without a dot gives an empty type.
    viewer.PictureType = dot >= 0 ? name.mid(dot).toUpper() : QString();
    try {
        viewer.Query->setParamCheck(false);
        viewer.Query->setSql({sql});
        viewer.Query->setBindValues(params);
        viewer.Query->open();
        Field *blob = viewer.Query->findField(QStringLiteral("PICTURE_SAVE_NAME"));
        // Checked before decoding, so an empty blob is reported as no picture and not as a
        // failure.
        if (!blob || viewer.Query->isEmpty() || blob->value().toByteArray().isEmpty()) {
            ShowPromptMsg(QStringLiteral("没有图片"));
            return;
        }
        // Local to the try block, so it is destroyed before a failure message appears or the
        // window runs.
        WaitCursor wait;
        viewer.DecodePicture();
    } catch (const PictureError &) {
        ShowPromptMsg(kFailed);
        return;
    } catch (const DbError &) {
        ShowPromptMsg(kFailed);
        return;
    }
    viewer.setWindowState(Qt::WindowMaximized);
    DialogRunner::exec(&viewer);
}

// Both output strings are left untouched whenever the result is false, including when the picker's
// query has no row or no name field.
bool SelectEmployeeNameQuoted(TSelectEmployeeForm *picker, QString &name, QString &quotedName)
{
    if (!picker)
        return false;
    picker->raise();
    if (DialogRunner::exec(picker) != QDialog::Accepted)
        return false;
    Field *f = picker->Query_Select->findField(QStringLiteral("EMPLOYEE_NAME"));
    if (!f || picker->Query_Select->isEmpty())
        return false;
    name = f->asString().trimmed();
    quotedName = name + QLatin1Char('\'');
    return true;
}

VELMORA_REGISTER_KIND(velmora::kinds::ShowPicture, TShowPictureForm);

} // namespace velmora
