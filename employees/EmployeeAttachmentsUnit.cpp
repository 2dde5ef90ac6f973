/*
 * Holds the settings that make the shared attachment list window serve employee documents and
 * employee pictures. Each record gathers form names, captions and table names, and the matching
 * class passes it to the common base on construction. The registrations at the end tie each class
 * to its window kind.
 */
#include "EmployeeAttachmentsUnit.h"

#include "WindowKinds.h"
#include "WindowRegistry.h"

namespace velmora {

const TAttachmentMember kEmployeeFiles{
    .listForm = "SelectEmployeeFileForm", .editForm = "EditEmployeeFileForm", .listCaption = "员工电子文档保存浏览窗口",
    .editCaption = "员工电子文档保存窗口", .noRowMessage = "没有员工电子文档资料", .viewerCaption = "",
    .ownerField = "EMPLOYEE_RECORD_ID", .masterTable = "KQ_EMPLOYEE_MASTER_FILE_TABLE",
    .detailTable = "KQ_EMPLOYEE_DETAIL_FILE_TABLE", .layoutTable = "SYS_SELECT_EMPLOYEE_FILE_TABLE",
    .pictures = false, .orderEntry = false, .modelCaption = false};
// Unlike the document record, this one sets pictures and orderEntry and fills in viewerCaption.
const TAttachmentMember kEmployeePictures{
    .listForm = "SelectEmployeePictureForm", .editForm = "EditEmployeePictureForm",
    .listCaption = "员工图片资料保存浏览窗口", .editCaption = "员工图片保存窗口", .noRowMessage = "没有员工图片资料",
    .viewerCaption = "员工图片显示窗口", .ownerField = "EMPLOYEE_RECORD_ID",
    .masterTable = "KQ_EMPLOYEE_MASTER_PICTURE_TABLE", .detailTable = "KQ_EMPLOYEE_DETAIL_PICTURE_TABLE",
    .layoutTable = "SYS_SELECT_EMPLOYEE_PICTURE_TABLE", .pictures = true, .orderEntry = true, .modelCaption = false};

VELMORA_REGISTER_KIND(kinds::SelectEmployeeFile, TSelectEmployeeFileForm);
VELMORA_REGISTER_KIND(kinds::SelectEmployeePicture, TSelectEmployeePictureForm);

} // namespace velmora
