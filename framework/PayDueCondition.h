#pragma once
// The payment-plan lines due for the start-up prompt, over alias A of
// KQ_CLIENT_OUGHT_MONEY_TABLE: money still owed and a due date at most `days`
// whole calendar days after the server's date (overdue lines included, of any
// status). The prompt counts them; the plan query lists them.
#include <QString>

namespace velmora {

class Dialect;

QString PayDueCondition(const Dialect &dialect, int days);

} // namespace velmora
