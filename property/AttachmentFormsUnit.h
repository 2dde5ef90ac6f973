#pragma once
// Attached pictures and documents of projects, rooms and room models. Every
// attachment is a list row (title, order, note, audit columns) and a content row
// holding the file's bytes unchanged, both keyed by one record id. Each member of
// the family is a list window of one owner's attachments and a one-record editor
// that loads a file into the row, views it or exports it; the members differ only
// in their tables, columns and texts (TAttachmentMember).
//
// Opening a stored document writes it into the program's private temporary folder
// (mode 0700) under its title reduced to a plain file name, readable and writable
// by the user only, and hands it to the desktop's default program; for program and
// script types the user is asked first.
#include "WindowRequests.h"
#include "KQAppPopFormUnit.h"
#include "KQBasePopFormUnit.h"
#include "FieldsData.h"

#include <QByteArray>
#include <QPointer>

class QLabel;

namespace velmora {

class TKQDBComboEdit;

// One member: its tables, texts and the flags its descriptions follow from.
struct TAttachmentMember {
    const char *listForm;      // object names: the class names without the T
    const char *editForm;
    const char *listCaption;
    const char *editCaption;
    const char *noRowMessage;  // edit with no row
    const char *viewerCaption; // pictures only
    const char *ownerField;
    const char *masterTable;
    const char *detailTable;
    const char *layoutTable;   // per-user grid layouts of the list
    bool pictures;             // pictures (id, order, title and content columns PICTURE_*) or documents (FILE_*)
    bool orderEntry;           // the list shows the order column
    bool modelCaption;         // the opener gives the model and project names instead of a caption text

    QString idField() const;
    QString orderField() const;
    QString titleField() const;
    QString blobField() const;
    // The list window: its table, columns, stored grid layout and unique record id.
    TWindowDescription listDescription() const;
    // The editor: order (where the list shows it), title and note, then the audit columns.
    TWindowDescription editorDescription() const;
};

extern const TAttachmentMember kRegionPictures;
extern const TAttachmentMember kRoomPictures;
extern const TAttachmentMember kModelPictures;
extern const TAttachmentMember kRegionFiles;
extern const TAttachmentMember kRoomFiles;

// ---- the stored file outside the database

// The title as a plain file name: the part after the last "/" or "\", without
// control characters; empty for a name that is empty, "." or "..".
QString AttachmentFileName(const QString &title);
// A name whose type runs a program or a script when opened (.exe, .sh, .desktop, .bat, .js, ...).
bool IsProgramFileType(const QString &fileName);
// Writes `bytes` into the private temporary folder under the title's plain file
// name (never executable) and opens that copy with the desktop's default program.
// A program or script type asks first (No: nothing is written). False, with the
// kind's failure message, when the copy cannot be written or opened.
bool OpenAttachmentCopy(const QByteArray &bytes, const QString &title, bool pictures);
// The content of the record's content row; empty when there is none.
QByteArray ReadAttachmentContent(const TAttachmentMember &member, const QString &recordId);

// ---- the windows

class TSelectAttachmentForm : public TKQAppPopForm, public TakesRequest<AttachmentRequest> {
    Q_OBJECT
public:
    TSelectAttachmentForm(QWidget *owner, const TAttachmentMember &member);
    ~TSelectAttachmentForm() override;
    void takeRequest(const AttachmentRequest &r) override;

    QString OwnerRecordId;
    QString CaptionText;
    QString ModelName;   // room-model pictures: shown as model name, one blank, project name
    QString ProjectName;
    QLabel *Label1 = nullptr;
    QPushButton *button_view = nullptr; // 浏览图片 / 浏览电子文档

    const TAttachmentMember &member() const { return m_member; }
    // The title shown above the grid.
    QString TitleText() const;
    // View or export the current row, as the list button and a double click do.
    void ViewAttachment();

protected:
    void FormShow() override;
    void button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;

private:
    void setInsertRules();
    void openEditor(bool addMode);

    TAttachmentMember m_member;
};

class TEditAttachmentForm : public TKQBasePopEditShowForm {
    Q_OBJECT
public:
    TEditAttachmentForm(QWidget *owner, const TAttachmentMember &member);

    QString OwnerRecordId;
    QString CaptionText;
    bool OpenInAddMode = false;
    bool OpenInEditMode = false;
    QLabel *Label1 = nullptr;
    TKQDBComboEdit *EditTitle = nullptr; // read-only to typing; its button loads, views or exports

    const TAttachmentMember &member() const { return m_member; }
    // The file loaded for the row being edited (written with the row), and whether one was.
    const QByteArray &loadedContent() const { return m_content; }
    bool contentLoaded() const { return m_loaded; }

protected:
    void FormShow() override;
    void Button_addClick(QObject *sender) override;
    void button_editClick(QObject *sender) override;
    void button_saveClick(QObject *sender) override;
    void button_cancelClick(QObject *sender) override;

private:
    void TitleButtonClick();
    void LoadFile();
    void ViewOrExport();

    TAttachmentMember m_member;
    QByteArray m_content;
    bool m_loaded = false;
};

// The members' windows, each registered under its class name without the T.
#define VELMORA_ATTACHMENT_WINDOW(Class, Base, member)                                                  \
    class Class : public Base {                                                                        \
    public:                                                                                            \
        explicit Class(QWidget *owner = nullptr) : Base(owner, member) {}                              \
    };

VELMORA_ATTACHMENT_WINDOW(TSelectRegionPictureForm, TSelectAttachmentForm, kRegionPictures)
VELMORA_ATTACHMENT_WINDOW(TEditRegionPictureForm, TEditAttachmentForm, kRegionPictures)
VELMORA_ATTACHMENT_WINDOW(TSelectRoomPictureForm, TSelectAttachmentForm, kRoomPictures)
VELMORA_ATTACHMENT_WINDOW(TEditRoomPictureForm, TEditAttachmentForm, kRoomPictures)
VELMORA_ATTACHMENT_WINDOW(TSelectRoomModelPictureForm, TSelectAttachmentForm, kModelPictures)
VELMORA_ATTACHMENT_WINDOW(TEditRoomModelPictureForm, TEditAttachmentForm, kModelPictures)
VELMORA_ATTACHMENT_WINDOW(TSelectRegionFileForm, TSelectAttachmentForm, kRegionFiles)
VELMORA_ATTACHMENT_WINDOW(TEditRegionFileForm, TEditAttachmentForm, kRegionFiles)
VELMORA_ATTACHMENT_WINDOW(TSelectRoomFileForm, TSelectAttachmentForm, kRoomFiles)
VELMORA_ATTACHMENT_WINDOW(TEditRoomFileForm, TEditAttachmentForm, kRoomFiles)

#undef VELMORA_ATTACHMENT_WINDOW

} // namespace velmora
