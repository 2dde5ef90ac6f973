#pragma once
// The program's own picture viewer: a stored picture decoded by the platform
// (BMP by Qt, JPEG by libjpeg under its size cap), fitted into the window, centred
// and dragged with the mouse. ShowPictureWindow is what the picture lists call.
#include "KQBaseFormUnit.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QVariantList>

class QLabel;

namespace velmora {

class SqlQuery;
class TSelectEmployeeForm;

// Where a picture of natural size `picture` stands in a panel of size `panel`:
// its natural size when it fits (30 pixels kept free at the bottom), else scaled
// to the panel's width or, when that is still too tall, to its height less 30;
// then centred.
QRect FitPictureRect(const QSize &picture, const QSize &panel);

class TShowPictureForm : public TKQForm {
    Q_OBJECT
public:
    explicit TShowPictureForm(QWidget *owner = nullptr);
    ~TShowPictureForm() override;

    QWidget *Panel1 = nullptr; // white client panel
    QLabel *Image1 = nullptr;  // the picture
    SqlQuery *Query = nullptr; // PICTURE_RECORD_ID and PICTURE_SAVE_NAME of the picture
    QString PictureType;       // ".BMP", ".JPG" or ".JPEG"

    // Decodes the blob of the query's row by the picture type; false with the
    // picture kept empty when the type is none of the three. Throws PictureError
    // for a damaged or oversized picture.
    bool DecodePicture();
    const QImage &picture() const { return m_picture; }
    // Places the picture by FitPictureRect in the panel as it is now.
    void FitPicture();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QImage m_picture;
    bool m_dragging = false;
    QPoint m_pressPoint;
    QPoint m_startPos;
};

// Shows the picture that `sql` (with its bound values) selects, as the picture of
// file `fileName` (its extension gives the type), under `caption`: "没有图片"
// when the blob is empty, "图片取出过程发生错误" when it cannot be read or decoded.
void ShowPictureWindow(const QString &caption, const QString &fileName, const QString &sql,
                       const QVariantList &params = {});

// The employee picker with a chosen name: the name, and the name followed by one
// "'" (the reminder list's form of it). False when the picker was not confirmed.
bool SelectEmployeeNameQuoted(TSelectEmployeeForm *picker, QString &name, QString &quotedName);

} // namespace velmora
