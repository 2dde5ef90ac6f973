#pragma once
// The documents and pictures of an employee: members of the register's one
// attachment family (list window and one-record editor), kept in the employee
// attachment tables.
#include "AttachmentFormsUnit.h"

namespace velmora {

extern const TAttachmentMember kEmployeeFiles;
extern const TAttachmentMember kEmployeePictures;

class TSelectEmployeeFileForm : public TSelectAttachmentForm {
public:
    explicit TSelectEmployeeFileForm(QWidget *owner = nullptr) : TSelectAttachmentForm(owner, kEmployeeFiles) {}
};
class TSelectEmployeePictureForm : public TSelectAttachmentForm {
public:
    explicit TSelectEmployeePictureForm(QWidget *owner = nullptr) : TSelectAttachmentForm(owner, kEmployeePictures) {}
};

} // namespace velmora
