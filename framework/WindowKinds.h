/*
 * Gives each window kind one Latin-1 text that serves as its key in the window registry. A folder
 * registers a factory under a constant, and an opener passes the same constant to OpenWindow,
 * which finds the factory by comparing the text. The constants are views of string literals fixed
 * at compile time, so a registration that runs during start-up can read them whatever the order in
 * which the source files initialise.
 */
#pragma once
// The kinds of windows opened through the registry, named once. A folder that
// registers a kind and every folder that opens it use these names.
#include <QLatin1StringView>

namespace velmora::kinds {

using Kind = QLatin1StringView;

// Main window and administration
inline constexpr Kind About{"AboutForm"};
// Keep this one qualified as kinds::Decimal. A using-directive for the whole namespace would bring
// it into conflict with the Decimal number type of the money code.
inline constexpr Kind Decimal{"DecimalForm"};
// A constant here registers nothing by itself. Until some folder adds a factory for the text,
// OpenWindow returns -1 and the caller decides what that means.
inline constexpr Kind DeleteData{"DeleteDataForm"};
inline constexpr Kind Dept{"DeptForm"};
inline constexpr Kind Enrol{"EnrolForm"};
inline constexpr Kind Logon{"LogonForm"};
inline constexpr Kind PasswordChange{"PasswordChangeForm"};
inline constexpr Kind SetAutoID{"SetAutoIDForm"};
inline constexpr Kind User{"UserForm"};

// Register
inline constexpr Kind Edifice{"EdificeForm"};
inline constexpr Kind EditContractCompany{"EditContractCompanyForm"};
inline constexpr Kind EditContractRoom{"EditContractRoomForm"};
inline constexpr Kind EditFloor{"EditFloorForm"};
inline constexpr Kind EditRegionFile{"EditRegionFileForm"};
inline constexpr Kind EditRegionPicture{"EditRegionPictureForm"};
inline constexpr Kind EditRoomFile{"EditRoomFileForm"};
inline constexpr Kind EditRoomModelPicture{"EditRoomModelPictureForm"};
inline constexpr Kind EditRoomPicture{"EditRoomPictureForm"};
inline constexpr Kind EditRoomStatus{"EditRoomStatusForm"};
inline constexpr Kind MoveRoomPrice{"MoveRoomPriceForm"};
inline constexpr Kind RegionEdit{"RegionEditForm"};
inline constexpr Kind RoomModelEdit{"RoomModelEditForm"};
// The text has to stay unique among the kinds: adding a second factory under the same text
// replaces the first without a warning.
inline constexpr Kind SelectRegionFile{"SelectRegionFileForm"};
inline constexpr Kind SelectRegionPicture{"SelectRegionPictureForm"};
inline constexpr Kind SelectRoomExcelField{"SelectRoomExcelFieldForm"};
inline constexpr Kind SelectRoomExcelInto{"SelectRoomExcelIntoForm"};
inline constexpr Kind SelectRoomFile{"SelectRoomFileForm"};
inline constexpr Kind SelectRoomModelPicture{"SelectRoomModelPictureForm"};
inline constexpr Kind SelectRoomPicture{"SelectRoomPictureForm"};
// Here the constant and its text differ. The registry knows only the text, so kinds() lists
// SelectClientRoomPertainFacilityForm, not PertainFacilities.
inline constexpr Kind PertainFacilities{"SelectClientRoomPertainFacilityForm"};
inline constexpr Kind PertainRooms{"SelectClientRoomPertainRoomForm"};
inline constexpr Kind SetRoomType{"SetRoomTypeForm"};
inline constexpr Kind ShowPicture{"ShowPictureForm"};

// Room forms and cards
inline constexpr Kind EditRoom{"EditRoomForm"};
inline constexpr Kind SetRoomField{"SetRoomFieldForm"};
inline constexpr Kind ShowEditRoom{"ShowEditRoomForm"};
inline constexpr Kind ShowRoom{"ShowRoomForm"};

// Payments
inline constexpr Kind MoneyAccrualCalculate{"MoneyAccrualCalculateForm"};
inline constexpr Kind MoneyOughtCalculate{"MoneyOughtCalculateForm"};
// The texts of PayPlanEdit, PayPlan and ShowPayPlan are close, and all the constants have the same
// type, so a mix-up compiles. It shows only at run time, as another window, a refused request or a
// result of -1.
inline constexpr Kind PayPlanEdit{"SelectClientOughtChargeItemEditForm"};
inline constexpr Kind PayPlan{"SelectClientOughtChargeItemForm"};
inline constexpr Kind ShowPayPlan{"ShowClientOughtChargeItemForm"};
// Mney is part of the key. A window registered with a literal through VELMORA_REGISTER_WINDOW must
// carry exactly these letters, since the lookup is exact and case-sensitive.
inline constexpr Kind PlanReceiptsEdit{"SelectOughtIntoMneyEditForm"};
inline constexpr Kind PlanReceipts{"SelectOughtIntoMneyForm"};
inline constexpr Kind PlanReceiptsShow{"SelectOughtIntoMneyShowForm"};
inline constexpr Kind CommissionDue{"SelectRoomClientCommissionForm"};
inline constexpr Kind CommissionPay{"SelectRoomClientCommissionPayMoneyForm"};
inline constexpr Kind SellerMoney{"SelectRoomEmployeeMoneyForm"};
inline constexpr Kind ShowSellerMoney{"ShowRoomEmployeeMoneyForm"};
// The text contains Edit although the constant does not; go by the text when matching a
// registration to this kind.
inline constexpr Kind Receipts{"SelectRoomIntoMneyEditForm"};
inline constexpr Kind SetClientOught{"SetClientOughtForm"};
inline constexpr Kind SetPayDatePrompt{"SetPayDatePromptForm"};

// Sales control chart and money queries
inline constexpr Kind SellRoomPicture{"SellRoomPictureForm"};
inline constexpr Kind SellRoomMoney{"SellRoomMoneyForm"};
inline constexpr Kind SellCommissionMoney{"SellCommissionMoneyForm"};
inline constexpr Kind PayCommissionMoney{"PayCommissionMoneyForm"};
inline constexpr Kind ShowSellRoomMoney{"ShowSellRoomMoneyForm"};

// Statistics
inline constexpr Kind SellRoomSum{"SellRoomSumForm"};
// Only Sum separates this text from that of SellRoomMoney. The registry compares whole texts, so
// neither is ever found in place of the other.
inline constexpr Kind SellRoomMoneySum{"SellRoomMoneySumForm"};
inline constexpr Kind PayCommissionMoneySum{"PayCommissionMoneySumForm"};
inline constexpr Kind SellClientOughtMoney{"SellClientOughtMoneyForm"};
inline constexpr Kind SellClientOughtMoneySum{"SellClientOughtMoneySumForm"};
inline constexpr Kind SellRoomSumPicture{"SellRoomSumPictureForm"};
inline constexpr Kind SellRoomEmployeeMoney{"SellRoomEmployeeMoneyForm"};
inline constexpr Kind SellRoomEmployeeMoneySum{"SellRoomEmployeeMoneySumForm"};
inline constexpr Kind SellCommissionSum{"SellCommissionSumForm"};
inline constexpr Kind ShowSellRoom{"ShowSellRoomForm"};
inline constexpr Kind ShowPayCommissionMoney{"ShowPayCommissionMoneyForm"};
inline constexpr Kind ShowSellClientOught{"ShowSellClientOughtForm"};
inline constexpr Kind ShowSellRoomEmployeeMoney{"ShowSellRoomEmployeeMoneyForm"};

// Printing
inline constexpr Kind PrintEntry{"SelectPrintTableForm"};

// Employees
inline constexpr Kind Employee{"EmployeeForm"};
inline constexpr Kind EditEmployee{"EditEmployeeForm"};
inline constexpr Kind SelectEmployeeFile{"SelectEmployeeFileForm"};
inline constexpr Kind SelectEmployeePicture{"SelectEmployeePictureForm"};
inline constexpr Kind SetEmployeeField{"SetEmployeeFieldForm"};

// Reminders
inline constexpr Kind ClientAwake{"ClientAwakeForm"};
inline constexpr Kind EditRoomAwake{"EditRoomAwakeForm"};
// When a kind is opened with a request, its window must implement TakesRequest for exactly that
// request type; otherwise OpenWindow throws.
inline constexpr Kind SelectRoomAwake{"SelectRoomAwakeForm"};
inline constexpr Kind SetAwakeAutoID{"SetAwakeAutoIDForm"};
inline constexpr Kind ShowEditRoomAwake{"ShowEditRoomAwakeForm"};

} // namespace velmora::kinds
