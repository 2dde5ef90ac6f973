/*
 * Creates a form's helper and fills it from the global settings as they stand at the call; Init is
 * not called here, so that remains for the caller.
 */
#include "ProgramChild.h"
#include "Database.h"
#include "KQChildUnit.h"
#include "KQGlobalUnit.h"

#include <QWidget>

namespace velmora {

TKQChild *MakeProgramChild(QWidget *form)
{
    auto *child = new TKQChild(form);
    const Globals &g = G();
    child->DataBaseName = QString::fromLatin1(kMainDatabaseName);
    child->Language = g.LanguageCode;
    child->Color = g.BrowseColor;
    child->LabelColor = g.LabelColor;
    child->EditColor = g.EditColor;
    child->ColorOnFocus = g.FocusColor;
    child->SqlType = g.CurrentSqlType;
    return child;
}

} // namespace velmora
