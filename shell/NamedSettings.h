#pragma once
// Named settings of SYS_ID_TABLE, per-user flags of SYS_AWAKE_TABLE and the
// per-user payment-plan prompt, as the shell reads and writes them.
#include <QString>

namespace velmora::shellsettings {

QString ReadIdValue(const QString &nameId);
bool ReadIdFlag(const QString &nameId);
// Updates the row or inserts it; shows "参数保存过程发生错误" when that fails.
void WriteIdValue(const QString &nameId, const QString &value);
bool ReadAwakeFlag(const QString &userId, const QString &nameId);
// A missing row gives false and 0 days; always returns true.
bool ReadPayDatePrompt(const QString &userId, bool &enabled, int &days);

} // namespace velmora::shellsettings
