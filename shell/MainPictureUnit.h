#pragma once
// The main window's appearance options kept in the settings key: the input
// method of the edit controls (VelmoraImes), a background picture (the value
// named by the manager's ImageFile, "Lindqvar") and the window colour
// (VelmoraColor, a decimal integer of the $00BBGGRR colour).
#include "ColorCodec.h"
#include "JpegImage.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace velmora {

inline const QString kImeValue = QStringLiteral("VelmoraImes");
inline const QString kColorValue = QStringLiteral("VelmoraColor");
inline const QString kPictureValue = QStringLiteral("Lindqvar");
inline const QString kMsgKeyError = QStringLiteral("VEZADAZIVI键打开或建立错误");
inline const QString kMsgPictureMissing = QStringLiteral("图像文件不存在");
inline const QString kMsgColorHint =
    QStringLiteral("如果有主窗口图像，只有在\"改变主窗口图像\"菜单里清除窗口背景图像，才能看到主窗口颜色");

// The settings value `imageFile` (nothing happens when it is empty).
// The file-open dialog; stores and returns the chosen existing file, else empty.
QString ChooseMainPicture(const QString &imageFile);
void ClearMainPicture(const QString &imageFile);
// The stored path when that file exists, else empty.
QString ReadMainPicturePath(const QString &imageFile);

// The stored window colour when its text is a decimal integer of a colour.
bool ReadMainColor(QColor &colour);
// A panel filled with `c` as its background.
void PaintPanelColor(QWidget *w, const QColor &c);

// The menu commands. `Image1` and `Panel1` are the main window's picture and client panel.
void SelectImesCommand();
void MainPictureCommand(QLabel *Image1, const QString &imageFile);
void MainColorCommand(QWidget *Panel1);

} // namespace velmora
